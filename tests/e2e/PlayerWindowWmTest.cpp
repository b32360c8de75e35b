// The player windows in full screen left with a double-click on the
// picture, as the member's pointer gives it through the X server, under a
// real window manager.
#include "Printers.h"
#include "Wait.h"
#include "WindowManager.h"
#include "WindowsUnderWm.h"
#include "components/MediaPlayerControl.h"
#include "components/RealAudioControl.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

using namespace mivona;
using mivona::test::settle;
using mivona::test::waitFor;
using mivona::test::WindowManager;
using mivona::test::xid;

namespace {

using PlayerFullScreen = test::WindowsUnderWm;

} // namespace

// The full-screen button fills the screen with the player that plays; a
// double-click on the picture puts it back over the video area, still
// playing. The video window and the audio window alike.
TEST_F(PlayerFullScreen, ADoubleClickOnThePictureLeavesFullScreen)
{
    struct Case {
        const char *name;
        const char *stream; // endless, so that it plays on throughout
        PlayerKind kind;
    } cases[] = {
        {"video window", "/live/h1tv", PlayerKind::Media},
        {"audio window", "/live/h2tv", PlayerKind::RealAudio},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        main->PlayCH({service->address() + QLatin1String(c.stream), c.kind, ContentMark::Tv});
        const bool video = c.kind == PlayerKind::Media;
        PlayerWindow *window = nullptr;
        QWidget *picture = nullptr;
        auto playing = [&] {
            if (video) {
                window = forms->frmWM();
                picture = forms->frmWM()->MediaPlayer1->widget();
                return forms->frmWM()->MediaPlayer1->PlayState() == MediaPlayerControl::Playing;
            }
            window = forms->frmRP();
            picture = forms->frmRP()->RealAudio1->widget();
            return forms->frmRP()->RealAudio1->GetPlayState() == RealAudioControl::Playing;
        };
        ASSERT_TRUE(waitFor(playing, 15000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        settle(300);
        const QRect normal = WindowManager::onScreen(xid(window));
        const QRect screen = window->screen()->geometry();
        ASSERT_NE(normal, screen);

        ASSERT_TRUE(clickAt(test::onTheScreen(main, main->imgFull->geometry().center())));
        ASSERT_TRUE(waitFor([&] { return WindowManager::onScreen(xid(window)) == screen; }, 5000))
            << "not full screen: " << ::testing::PrintToString(WindowManager::onScreen(xid(window)));
        settle(700);

        ASSERT_TRUE(clickAt(test::onTheScreen(picture, picture->rect().center()), 2));
        EXPECT_TRUE(waitFor([&] { return WindowManager::onScreen(xid(window)) == normal; }, 5000))
            << "still " << ::testing::PrintToString(WindowManager::onScreen(xid(window)));
        EXPECT_FALSE(WindowManager::netWmState(xid(window)).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")));
        EXPECT_TRUE(waitFor(playing, 3000)) << "it stopped";
        settle(700);
    }
}
