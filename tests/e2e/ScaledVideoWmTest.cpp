// The picture at a desktop scale of 2 (QT_SCALE_FACTOR, as a HiDPI desktop
// sets it): Qt counts the player's size in device-independent pixels, the
// X server and mpv's x11 output in the screen's own, twice as many. The
// picture fills the whole video area, not its top-left quarter.
#include "LocalService.h"
#include "RealProgram.h"
#include "Wait.h"
#include "WindowManager.h"
#include "components/mpv/MpvMediaPlayer.h"
#include "platform/QtPlatform.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QWidget>

using namespace mivona;
using mivona::test::waitFor;

namespace {

// Before the test's QApplication is made, which reads it.
const bool scaled = qputenv("QT_SCALE_FACTOR", "2");

} // namespace

TEST(ScaledVideo, ThePictureFillsTheVideoAreaAtScaleTwo)
{
    ASSERT_TRUE(scaled);
    ASSERT_DOUBLE_EQ(qGuiApp->devicePixelRatio(), 2.0);
    QWidget window;
    window.resize(320, 240);
    window.show();
    ProgramSoundDevice sound;
    auto *player =
        new MpvMediaPlayer(&window, MpvOptions{.vo = QStringLiteral("x11"), .ao = QStringLiteral("null")}, &sound);
    player->setWidth(295);
    player->setHeight(223);
    player->setSourceOrigin(SourceOrigin::Member);
    player->setAutoStart(true);
    player->Open(QStringLiteral(MIVONA_MEDIA_DIR "/clip.mpg"));
    ASSERT_TRUE(waitFor([&] { return player->PlayState() == MediaPlayerControl::Playing; }, 15000));

    // The video area on the screen, in the screen's pixels, and its four
    // quarters: each shows the picture.
    const QRect area =
        test::WindowManager::onScreen(test::xid(&window)) & test::WindowManager::onScreen(player->widget()->winId());
    ASSERT_GE(area.width(), 2 * 295 - 2) << "the control is not twice its size on the screen";
    const QSize half = area.size() / 2;
    for (const QPoint corner :
         {area.topLeft(), area.topLeft() + QPoint(half.width(), 0), area.topLeft() + QPoint(0, half.height()),
          area.topLeft() + QPoint(half.width(), half.height())}) {
        const QRect quarter(corner, half);
        EXPECT_TRUE(waitFor([&] { return test::isPicture(test::WindowManager::grabScreen(quarter)); }, 5000))
            << "no picture in the quarter at " << corner.x() << "," << corner.y();
    }
    delete player;
    MpvCore::waitForTeardowns();
}
