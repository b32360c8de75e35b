// The main window's controls as the member uses them: each one clicked (or
// dragged) with the real pointer at its place on the screen, through the X
// server, under openbox, with the real components and the local service.
// What each view mode does to the video player window it does to the audio
// player window as well: the cases run for both.
#include "LocalService.h"
#include "Printers.h"
#include "RealProgram.h"
#include "Wait.h"
#include "WindowManager.h"
#include "WindowsUnderWm.h"
#include "browse/frmDown2.h"
#include "components/MediaPlayerControl.h"
#include "components/PlayerControl.h"
#include "components/RealAudioControl.h"
#include "mainwindow/FormWindow.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

#include <cmath>
#include <ostream>

using namespace mivona;
using namespace mivona::test;

namespace {

class MainWindowControls : public test::WindowsUnderWm {
protected:
    void TearDown() override { releaseInput(QStringLiteral("ctrl")); }

    // The 10 s clip in the player of that kind, until it plays.
    void playClip(PlayerKind kind)
    {
        askForClip(kind);
        window = playerWindow(kind);
        if (kind == PlayerKind::Media)
            control = forms->frmWM()->MediaPlayer1;
        else
            control = forms->frmRP()->RealAudio1;
        ASSERT_TRUE(waitFor([&] { return control->isPlaying(); }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        settle(300);
    }

    // A click in the middle of one of the main window's controls.
    bool click(const ImageControl *c) { return clickAt(onTheScreen(main, c->geometry().center())); }

    QRect playerRect() const { return besideMain(window); }
    std::string where() const
    {
        return "player " + ::testing::PrintToString(playerRect()) + ", main "
            + ::testing::PrintToString(onScreen(main));
    }

    // The player window back over the video area, on the screen and above
    // the main window, its player still playing.
    void expectPlayerBack(float s, const char *after)
    {
        SCOPED_TRACE(after);
        EXPECT_TRUE(waitFor(
            [&] {
                return window->isVisible() && WindowManager::wmState(xid(window)) == WindowManager::Normal
                    && playerRect() == expectedPlayer(s);
            },
            5000))
            << where();
        EXPECT_TRUE(waitFor([&] { return above(window, main); }, 3000)) << stackingOrder();
        EXPECT_TRUE(control->isPlaying());
    }

    FormWindow *window = nullptr; // the player window
    PlayerControl *control = nullptr;
};

class PlayerTwins : public MainWindowControls, public ::testing::WithParamInterface<PlayerKind> {};

std::string kindName(const ::testing::TestParamInfo<PlayerKind> &info)
{
    return info.param == PlayerKind::Media ? "WindowsMedia" : "RealAudio";
}

} // namespace

// The always-on-top button: on, the main window, the player and the bar
// are kept above another program's window, the player above the main
// window; off, that window comes over the main window again and nothing is
// kept on top.
TEST_P(PlayerTwins, AlwaysOnTopButtonStacksThePlayer)
{
    ASSERT_NO_FATAL_FAILURE(playClip(GetParam()));
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.setGeometry(main->geometry().adjusted(60, 60, 60, 60));
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    ASSERT_TRUE(click(main->imgTv));
    ASSERT_TRUE(waitFor([&] { return main->isAlwaysOnTop(); }, 3000)) << "the click did not reach the button";
    EXPECT_EQ(main->imgTv->ToolTipText(), QStringLiteral("보통"));
    other.raise();
    other.activateWindow();
    EXPECT_TRUE(waitFor(
        [&] { return keptOnTop(main) && keptOnTop(window) && keptOnTop(forms->frmDown2()) && above(main, &other); },
        5000))
        << keptOnTop(main) << keptOnTop(window) << keptOnTop(forms->frmDown2()) << " " << stackingOrder();
    EXPECT_TRUE(above(window, main)) << stackingOrder();
    settle(500); // not a double-click

    ASSERT_TRUE(click(main->imgTv));
    ASSERT_TRUE(waitFor([&] { return !main->isAlwaysOnTop(); }, 3000));
    EXPECT_EQ(main->imgTv->ToolTipText(), QStringLiteral("항상위"));
    EXPECT_TRUE(waitFor([&] { return !keptOnTop(main) && !keptOnTop(window) && above(&other, main); }, 5000))
        << keptOnTop(main) << keptOnTop(window) << " " << stackingOrder();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(above(window, main)) << stackingOrder();
}

// The compact button leaves only the caption strip; the same button on the
// strip brings the playing player back over the video area.
TEST_P(PlayerTwins, CompactButtonAndBack)
{
    ASSERT_NO_FATAL_FAILURE(playClip(GetParam()));
    ASSERT_TRUE(click(main->imgTop));
    EXPECT_TRUE(waitFor([&] { return onScreen(main).size() == QSize(321, 19); }, 5000))
        << "the click did not make the window compact: " << where();
    EXPECT_TRUE(main->isCompactView());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(forms->frmDown2()->isVisible());
    EXPECT_FALSE(forms->frmRemocon()->isVisible());
    settle(500); // not a double-click

    ASSERT_TRUE(click(main->imgTop));
    EXPECT_TRUE(waitFor([&] { return !main->isCompactView() && onScreen(main).height() > 19; }, 5000)) << where();
    expectPlayerBack(1, "back from compact view");
    EXPECT_TRUE(forms->frmDown2()->isVisible());
}

// The minimise button iconifies the main window and takes the player away;
// the task bar's restore brings it back where it was, above the main window.
TEST_P(PlayerTwins, MinimiseButtonAndTheTaskBarsRestore)
{
    ASSERT_NO_FATAL_FAILURE(playClip(GetParam()));
    ASSERT_TRUE(click(main->imgMini));
    EXPECT_TRUE(waitFor([&] { return WindowManager::wmState(xid(main)) == WindowManager::Iconic; }, 5000))
        << "the click did not minimise the window: WM_STATE " << WindowManager::wmState(xid(main));
    EXPECT_TRUE(main->Mini_flag);
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }, 3000));
    settle(300);

    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QString::number(xid(main))}));
    ASSERT_TRUE(waitFor([&] { return !main->isMinimized() && !main->Mini_flag; }, 5000));
    expectPlayerBack(1, "restored");
}

// The full-screen button, pressed while always-on-top is on: the mode goes
// and the player fills the screen; Esc puts it back over the video area.
TEST_P(PlayerTwins, FullScreenButtonFromAlwaysOnTop)
{
    ASSERT_NO_FATAL_FAILURE(playClip(GetParam()));
    ASSERT_TRUE(click(main->imgTv));
    ASSERT_TRUE(waitFor([&] { return main->isAlwaysOnTop() && keptOnTop(window); }, 5000));

    ASSERT_TRUE(click(main->imgFull));
    const QRect screen = window->screen()->geometry();
    EXPECT_TRUE(waitFor([&] { return onScreen(window) == screen; }, 5000))
        << "the click did not give the player the screen: " << ::testing::PrintToString(onScreen(window));
    EXPECT_FALSE(main->isAlwaysOnTop());
    EXPECT_EQ(main->imgTv->ToolTipText(), QStringLiteral("항상위"));
    EXPECT_TRUE(waitFor([&] { return !keptOnTop(main); }, 3000));

    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }, 3000)) << "the player has no keyboard focus";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    expectPlayerBack(1, "full screen left");
}

// A drag on the skin with the pointer carries the player along; a size key
// then lays it out for the new scale; a plain click on the skin leaves the
// player above the main window and the main window where it is.
TEST_P(PlayerTwins, DragSizeKeyAndClickOnTheSkin)
{
    ASSERT_NO_FATAL_FAILURE(playClip(GetParam()));
    const QRect before = onScreen(main);
    const QPoint from = bareSkin();
    ASSERT_TRUE(pointerTo(from));
    settle();
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(pointerTo(from + QPoint(10 * i, 6 * i)));
        settle(60);
    }
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    EXPECT_TRUE(waitFor([&] { return onScreen(main).topLeft() == before.topLeft() + QPoint(40, 24); }, 3000))
        << where();
    expectPlayerBack(1, "after the drag");

    ASSERT_TRUE(focusOnTheProgram());
    ASSERT_TRUE(
        xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("ctrl+3")}));
    ASSERT_TRUE(waitFor([&] { return main->Scale_pre == 1.6f; }, 3000)) << main->Scale_pre;
    expectPlayerBack(1.6f, "after the size key");
    EXPECT_TRUE(waitFor(
        [&] { return onScreen(control->widget()).size() == QSize(std::lround(295 * 1.6f), std::lround(223 * 1.6f)); },
        3000))
        << ::testing::PrintToString(onScreen(control->widget()));

    const QRect placed = onScreen(main);
    ASSERT_TRUE(clickAt(bareSkin()));
    settle(500);
    EXPECT_EQ(onScreen(main), placed);
    EXPECT_FALSE(keptOnTop(window));
    expectPlayerBack(1.6f, "after a click on the skin");
}

// The desktop activates the main window (its task-bar entry) while another
// program's window covers it: the player comes up with it, above it.
TEST_P(PlayerTwins, ActivatingTheMainWindowBringsThePlayerUp)
{
    ASSERT_NO_FATAL_FAILURE(playClip(GetParam()));
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.setGeometry(main->geometry());
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.raise();
    other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return above(&other, main) && above(&other, window); }, 5000)) << stackingOrder();

    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QString::number(xid(main))}));
    EXPECT_TRUE(waitFor([&] { return above(main, &other) && above(window, main); }, 5000)) << stackingOrder();
}

INSTANTIATE_TEST_SUITE_P(Players, PlayerTwins, ::testing::Values(PlayerKind::Media, PlayerKind::RealAudio), kindName);

// The logo opens the service's home page in the desktop's browser.
TEST_F(MainWindowControls, LogoOpensTheHomePage)
{
    ASSERT_TRUE(click(main->imgRealOff));
    EXPECT_TRUE(waitFor([&] { return !real.shell.opened.isEmpty(); }, 5000)) << "nothing was opened";
    ASSERT_FALSE(real.shell.opened.isEmpty());
    EXPECT_TRUE(real.shell.opened.first().startsWith(service->address())) << real.shell.opened.first().toStdString();
}

// The exit button ends the program: its windows leave the screen.
TEST_F(MainWindowControls, ExitButtonEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(playClip(PlayerKind::Media));
    ASSERT_TRUE(click(main->imgEnd));
    EXPECT_TRUE(waitFor([&] { return forms->hasEnded(); }, 3000)) << "the click did not end the program";
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(forms->frmRemocon()->isVisible());
}
