// The two libmpv player controls driven through what they have in common,
// as a window that treats its players alike drives them.
#include "Wait.h"
#include "components/mpv/MpvMediaPlayer.h"
#include "components/mpv/MpvRealAudio.h"
#include "platform/QtPlatform.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace mivona;
using mivona::test::waitFor;

// Each starts what it is given (the Windows Media one without being told to
// start by itself, the RealAudio one from hidden), passes on where it came
// from (a local file is the member's to give, not the service's), has a
// picture for a clip that has one, and asks its window for full screen.
TEST(PlayerControls, EitherPlaysWhatItIsGivenItsOwnWay)
{
    ProgramSoundDevice sound;
    QWidget window;
    window.resize(640, 240);
    window.show();
    const MpvOptions options{.vo = QStringLiteral("x11"), .ao = QStringLiteral("null"), .connectTimeoutSeconds = 2};
    const struct {
        PlayerControl *player;
        bool showsItself;
        int errorsOnRefusal; // the RealAudio control has no error event
    } cases[] = {{new MpvMediaPlayer(&window, options, &sound), false, 1},
                 {new MpvRealAudio(&window, options, &sound), true, 0}};
    const QString clip = QStringLiteral(MIVONA_MEDIA_DIR "/clip.mpg");
    int x = 0;
    for (const auto &c : cases) {
        PlayerControl *p = c.player;
        SCOPED_TRACE(p->metaObject()->className());
        p->setWidth(300);
        p->setHeight(220);
        p->move(x, 0);
        x += 320;
        if (c.showsItself)
            p->setVisible(false);
        QList<bool> asked;
        QObject::connect(p, &ControlBase::fullScreenRequested, p, [&](bool on) { asked.append(on); });
        int errors = 0;
        if (auto *media = qobject_cast<MediaPlayerControl *>(p))
            QObject::connect(media, &MediaPlayerControl::Error, media, [&] { ++errors; });

        p->playSource(clip, SourceOrigin::Member);
        ASSERT_TRUE(waitFor([&] { return p->isPlaying(); }));
        EXPECT_TRUE(p->isVisible());
        EXPECT_TRUE(waitFor([&] { return p->showsPicture(); }));
        p->enterFullScreen();
        EXPECT_EQ(asked, QList<bool>{true});

        p->playSource(clip, SourceOrigin::Service);
        EXPECT_TRUE(waitFor([&] { return !p->isPlaying() && errors == c.errorsOnRefusal; }));
    }
    for (const auto &c : cases)
        delete c.player;
    EXPECT_TRUE(MpvCore::waitForTeardowns());
}
