// When the screen is kept on, over the windows with fake players: a picture
// that plays in sight, and neither sound alone nor a picture out of sight.
#include "Fakes.h"
#include "FormHelpers.h"
#include "desktop/MediaSession.h"
#include "desktop/ScreenKeeper.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>

using namespace mivona;
using mivona::test::play;
using mivona::test::raPlayer;
using mivona::test::wmPlayer;

namespace {

class Keeper : public ::testing::Test {
protected:
    // No bus: what is held is the keeper's own view.
    Keeper() : keeper(forms, session, QDBusConnection(QStringLiteral("no bus"))) {}

    void turn()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    test::FakeEnvironment env;
    Forms forms{env.context};
    MediaSession session{forms, [] {}};
    ScreenKeeper keeper;
};

} // namespace

TEST_F(Keeper, APictureInSightHoldsAndNothingElse)
{
    frmMain1 *main = forms.frmMain1();
    main->show();
    turn();
    EXPECT_FALSE(keeper.holding());

    struct Case {
        const char *kind;
        const char *mark;
        bool picture;
        bool holds;
    } cases[] = {
        {"M", "티", true, true},                              // television, a music video
        {"M", "동", true, true},                              // a video file
        {"R", "티", true, true},                              // a film for the RealAudio player
        {"M", "라", true, false},                             // radio, live music, MP3s: sound only
        {"R", "라", true, false},  {"R", "티", false, false}, // a sound file opened as RealAudio's
        {"M", "동", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.mark + (c.picture ? " with a picture" : " without one"));
        play(main, c.kind, c.mark);
        if (*c.kind == 'M') {
            wmPlayer(forms)->picture = c.picture;
            wmPlayer(forms)->playState = MediaPlayerControl::Playing;
            emit wmPlayer(forms)->PlayStateChange(MediaPlayerControl::Playing);
        } else {
            raPlayer(forms)->picture = c.picture;
            raPlayer(forms)->playState = RealAudioControl::Playing;
            emit raPlayer(forms)->OnPlayStateChange(RealAudioControl::Playing);
        }
        turn();
        EXPECT_EQ(keeper.holding(), c.holds);
    }

    // A picture that plays but is out of sight holds nothing.
    play(main, "M", "티");
    wmPlayer(forms)->picture = true;
    wmPlayer(forms)->playState = MediaPlayerControl::Playing;
    emit wmPlayer(forms)->PlayStateChange(MediaPlayerControl::Playing);
    turn();
    ASSERT_TRUE(keeper.holding());
    main->imgTop_Click(); // the compact view
    turn();
    EXPECT_TRUE(main->isCompactView());
    EXPECT_FALSE(keeper.holding());
    main->imgTop_Click();
    turn();
    EXPECT_TRUE(keeper.holding());
    wmPlayer(forms)->playState = MediaPlayerControl::Stopped;
    emit wmPlayer(forms)->PlayStateChange(MediaPlayerControl::Stopped);
    turn();
    EXPECT_FALSE(keeper.holding());
}
