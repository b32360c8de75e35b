#include "Fakes.h"
#include "FormHelpers.h"
#include "Printers.h"
#include "browse/frmDown.h"
#include "browse/frmDown2.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"
#include "playback/frmWeb.h"
#include "protocol/ServicePaths.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <cmath>

using namespace mivona;
using mivona::test::flushDeletes;
using mivona::test::play;
using mivona::test::raPlayer;
using mivona::test::wmPlayer;

namespace {

class PlayerEvents : public ::testing::Test {
protected:
    PlayerEvents()
    {
        main = forms.frmMain1();
        main->show();
    }
    bool overlayShown() { return forms.isLoaded(Form::frmWeb) && forms.frmWeb()->isVisible(); }

    test::FakeEnvironment env;
    Forms forms{env.context};
    frmMain1 *main = nullptr;
};

} // namespace

// Television: the overlay covers the video while buffering and goes when
// buffering ends. Radio: it stays until RealAudio plays (state 3).
TEST_F(PlayerEvents, BufferingOverlayByContentMark)
{
    play(main, "M", "티");
    emit wmPlayer(forms)->Buffering(true);
    ASSERT_TRUE(overlayShown());
    EXPECT_DOUBLE_EQ(forms.frmWeb()->Left(), main->Left() + 200);
    EXPECT_DOUBLE_EQ(forms.frmWeb()->Top(), main->Top() + 280);
    EXPECT_EQ(env.components.webBrowsers.last()->calls,
              QStringList{QStringLiteral("Navigate http://127.0.0.1:8417") + QLatin1String(service_paths::Banner)});
    emit wmPlayer(forms)->Buffering(true); // the same window again
    EXPECT_EQ(env.components.webBrowsers.size(), 1);
    emit wmPlayer(forms)->Buffering(false);
    EXPECT_FALSE(forms.isLoaded(Form::frmWeb));

    play(main, "M", "라");
    emit wmPlayer(forms)->Buffering(true);
    emit wmPlayer(forms)->Buffering(false);
    EXPECT_TRUE(overlayShown());
    play(main, "R", "라");
    emit raPlayer(forms)->OnPlayStateChange(RealAudioControl::BufferingState);
    EXPECT_TRUE(overlayShown());
    emit raPlayer(forms)->OnPlayStateChange(RealAudioControl::Playing);
    EXPECT_FALSE(forms.isLoaded(Form::frmWeb));
    emit raPlayer(forms)->OnBuffering(0, 0);
    EXPECT_TRUE(overlayShown());
}

// At any scale but exactly 1.0 no overlay is made.
TEST_F(PlayerEvents, NoOverlayAtOtherScales)
{
    main->FormReSize(1.3f);
    play(main, "M", "티");
    emit wmPlayer(forms)->Buffering(true);
    EXPECT_FALSE(forms.isLoaded(Form::frmWeb));
}

// An error closes the Windows Media window without a message; the next
// timer tick makes it again, hidden. A RealAudio error changes nothing.
TEST_F(PlayerEvents, ErrorClosesTheWindowSilently)
{
    play(main, "M", "티");
    emit wmPlayer(forms)->Error();
    flushDeletes();
    EXPECT_FALSE(forms.isLoaded(Form::frmWM));
    EXPECT_TRUE(env.messageBox.shown.isEmpty());
    main->Tm1_Timer();
    EXPECT_TRUE(forms.isLoaded(Form::frmWM));
    EXPECT_FALSE(forms.frmWM()->isVisible());
}

// A new stream's title goes to the compact bar; an empty one changes nothing.
TEST_F(PlayerEvents, NewStreamTitle)
{
    play(main, "M", "티");
    frmDown2 *down2 = forms.frmDown2();
    down2->Text1->setText(QStringLiteral("이전 제목"));
    wmPlayer(forms)->clipTitle.clear();
    emit wmPlayer(forms)->NewStream();
    EXPECT_EQ(down2->Text1->text(), QStringLiteral("이전 제목"));
    wmPlayer(forms)->clipTitle = QStringLiteral("KBS 1TV 뉴스");
    emit wmPlayer(forms)->NewStream();
    EXPECT_EQ(down2->Text1->text(), QStringLiteral("KBS 1TV 뉴스"));
    // The browser gets it too, created hidden if it was not there.
    EXPECT_EQ(forms.frmDown()->Text1->text(), QStringLiteral("KBS 1TV 뉴스"));
    EXPECT_FALSE(forms.frmDown()->isVisible());
}

// The timer places the knob by position / duration: 30 s of 120 s is 87.5
// pixels at scale 1 and 210 at 2.4. No clip, a duration of 0 or a position
// that is no number leave it where it is.
TEST_F(PlayerEvents, TimerPlacesTheKnob)
{
    play(main, "M", "티");
    wmPlayer(forms)->duration = 120;
    wmPlayer(forms)->position = 30;
    main->Tm1_Timer();
    EXPECT_FLOAT_EQ(static_cast<float>(main->imgPro->Left()), 87.5f);
    EXPECT_TRUE(main->imgPro->isVisible());
    main->FormReSize(2.4f);
    main->Tm1_Timer();
    EXPECT_FLOAT_EQ(static_cast<float>(main->imgPro->Left()), 210.0f);

    const double before = main->imgPro->Left();
    struct Case {
        std::optional<double> position, duration;
    } cases[] = {
        {std::nullopt, 120}, {0, 120}, {-1, 120}, {30, 0}, {30, std::nullopt}, {std::nan(""), 120}, {30, std::nan("")},
    };
    for (const Case &c : cases) {
        wmPlayer(forms)->position = c.position;
        wmPlayer(forms)->duration = c.duration;
        main->Tm1_Timer();
        EXPECT_EQ(main->imgPro->Left(), before);
    }
    EXPECT_TRUE(main->Tm1.isActive());
    EXPECT_EQ(main->Tm1.interval(), 200);
}

namespace {
// Press and move the knob with pointer positions in twips from its left edge.
struct Knob {
    frmMain1 *main;
    void press(double x) { main->imgPro_MouseDown(Qt::LeftButton, {}, x, 0); }
    void move(double x) { main->imgPro_MouseMove(Qt::LeftButton, {}, x, 0); }
    void release() { main->imgPro_MouseUp(Qt::LeftButton, {}, 0, 0); }
};
} // namespace

// Half-way: knob 157 at scale 1 and 314 at scale 2 seek to half the clip.
TEST_F(PlayerEvents, KnobSeeksHalfWay)
{
    play(main, "M", "티");
    wmPlayer(forms)->duration = 100;
    Knob knob{main};
    for (float s : {1.0f, 2.0f}) {
        main->FormReSize(s);
        main->imgPro->setLeft(157 * s - 3);
        knob.press(75); // Seek_X = 5
        EXPECT_FALSE(main->Tm1.isActive());
        knob.move(120); // +3 pixels
        EXPECT_FLOAT_EQ(static_cast<float>(main->imgPro->Left()), 157 * s);
        ASSERT_TRUE(wmPlayer(forms)->position.has_value());
        EXPECT_DOUBLE_EQ(*wmPlayer(forms)->position, 50.0);
        // The timer does not move a held knob: it is stopped until release.
        EXPECT_FALSE(main->Tm1.isActive());
        knob.release();
        EXPECT_TRUE(main->Tm1.isActive());
        EXPECT_EQ(main->Seek_flag, 0);
    }
}

// The stops: at or past 14 × s the knob goes to 15 × s without a seek; at
// or past 292 × s to 291 × s with a seek to the end. Between 15 and 18 the
// slightly negative position goes to the player unchanged.
TEST_F(PlayerEvents, KnobStops)
{
    play(main, "M", "티");
    wmPlayer(forms)->duration = 278;
    Knob knob{main};
    for (float s : {1.0f, 2.4f}) {
        main->FormReSize(s);
        knob.press(0);
        main->imgPro->setLeft(14 * s);
        wmPlayer(forms)->calls.clear();
        knob.move(0);
        EXPECT_FLOAT_EQ(static_cast<float>(main->imgPro->Left()), 15 * s);
        EXPECT_FALSE(wmPlayer(forms)->calls.join(QLatin1Char(' ')).contains(QStringLiteral("CurrentPosition")));

        knob.move(0); // from 15 × s: back in the track, it seeks again
        EXPECT_NEAR(*wmPlayer(forms)->position, -3.0, 1e-4);

        main->imgPro->setLeft(292 * s);
        knob.move(0);
        EXPECT_FLOAT_EQ(static_cast<float>(main->imgPro->Left()), 291 * s);
        EXPECT_DOUBLE_EQ(*wmPlayer(forms)->position, 278);
        knob.release();
    }
}

// A move without a press only gives the player window the focus; a player
// without a clip, or a player window closed during the drag, leave the
// windows consistent.
TEST_F(PlayerEvents, KnobWithoutPressAndWithoutPlayer)
{
    play(main, "M", "티");
    wmPlayer(forms)->duration = 100;
    main->imgPro->setLeft(100);
    Knob knob{main};
    knob.move(300);
    EXPECT_EQ(main->imgPro->Left(), 100);
    EXPECT_FALSE(wmPlayer(forms)->position.has_value());

    wmPlayer(forms)->duration.reset();
    knob.press(0);
    knob.move(150);
    EXPECT_FLOAT_EQ(static_cast<float>(main->imgPro->Left()), 110.0f);
    forms.unload(Form::frmWM);
    flushDeletes();
    knob.move(150);
    EXPECT_FLOAT_EQ(static_cast<float>(main->imgPro->Left()), 120.0f);
    knob.release();
    EXPECT_TRUE(forms.isLoaded(Form::frmWM));
    EXPECT_FALSE(forms.frmWM()->isVisible());
}
