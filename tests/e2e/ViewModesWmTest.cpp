// The main window's view modes and seek knob with the real components, the
// local service and a real window manager: stacking, always-on-top, full
// screen and minimise are carried out by openbox, and pointer and key input
// comes through the X server (XTest, by xdotool).
#include "RealProgram.h"
#include "LocalService.h"
#include "Printers.h"
#include "Wait.h"
#include "WindowManager.h"
#include "WindowsUnderWm.h"
#include "browse/frmDown2.h"
#include "components/MediaPlayerControl.h"
#include "mainwindow/FormWindow.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWM.h"
#include "remote/frmRemocon.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <ostream>
#include <sstream>

using namespace mivona;
using namespace mivona::test;

namespace {

class ViewModes : public test::WindowsUnderWm {
protected:
    // The 10 s clip through the play dispatcher, until it plays.
    void playClip()
    {
        askForClip(PlayerKind::Media);
        player = forms->frmWM()->MediaPlayer1;
        ASSERT_TRUE(waitFor([&] {
            return player->PlayState() == MediaPlayerControl::Playing && player->CurrentPosition().value_or(0) > 0.2;
        }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(forms->frmWM()));
    }

    double position() const { return player->CurrentPosition().value_or(-1); }

    QRect playerRect() const { return besideMain(forms->frmWM()); }

    // Whether the screen shows a moving picture where the player's video
    // stands (found through the X server: Qt's idea of where a window stands
    // can lag behind after the window manager maps it anew).
    bool videoShows() const
    {
        const QRect r = WindowManager::onScreen(xid(player->widget()));
        if (r.isEmpty())
            return false;
        return test::isPicture(
            QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage());
    }

    // Whether the window stands on the screen where the program has put it
    // (its twips), which the windows it carries are placed from.
    static bool shownWherePut(const FormWindow *w)
    {
        return WindowManager::onScreen(xid(w)).topLeft() == QPoint(px(w->Left()), px(w->Top()));
    }

    // Where the screen shows a window, where Qt has it and where the
    // program has put it (twips), for a failure message.
    static std::string whereIs(const FormWindow *w)
    {
        return "on the screen " + ::testing::PrintToString(WindowManager::onScreen(xid(w))) + ", Qt "
            + ::testing::PrintToString(w->geometry()) + ", twips " + std::to_string(w->Left()) + ","
            + std::to_string(w->Top()) + " " + std::to_string(w->Width()) + "x" + std::to_string(w->Height());
    }

    MediaPlayerControl *player = nullptr;
};

} // namespace

// The status timer moves the knob with the real play position, along the
// track from 18 to 296; a drag of the knob with the real pointer holds the
// timer off and seeks the player to the knob's place on the track.
TEST_F(ViewModes, KnobFollowsThePlayerAndADragSeeksIt)
{
    playClip();
    ImageControl *knob = main->imgPro;
    ASSERT_TRUE(waitFor([&] { return knob->Left() > 18; }, 3000));
    const double first = knob->Left();
    QTest::qWait(1000);
    const double later = knob->Left();
    EXPECT_GT(later, first + 10); // about 28 pixels a second on a 10 s clip
    const double duration = player->Duration().value_or(0);
    EXPECT_NEAR(duration, 10.0, 0.2);
    for (double l : {first, later}) {
        EXPECT_GE(l, 18);
        EXPECT_LE(l, 296);
    }
    EXPECT_NEAR(knob->Left(), position() / duration * 278 + 18, 28 * 0.5);

    // Press in the knob's middle and pull it forward to 70 % of the track.
    const QPoint grip = onTheScreen(knob, QPoint(knob->width() / 2, knob->height() / 2));
    ASSERT_TRUE(pointerTo(grip));
    settle();
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(waitFor([&] { return main->Seek_flag == 1; }, 3000));
    EXPECT_FALSE(main->Tm1.isActive());
    const double target = 18 + 278 * 0.7;
    const int dx = static_cast<int>(std::lround(target - knob->Left()));
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(pointerTo(grip + QPoint(dx * i / 4, 0)));
        settle(60);
    }
    ASSERT_TRUE(waitFor([&] { return std::abs(knob->Left() - target) < 2; }, 3000)) << knob->Left();
    // Held: the timer leaves the knob where the pointer put it.
    const double held = knob->Left();
    settle(500);
    EXPECT_EQ(knob->Left(), held);
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(waitFor([&] { return main->Seek_flag == 0; }, 3000));
    EXPECT_TRUE(main->Tm1.isActive());

    const double sought = duration * (held - 18) / 278;
    EXPECT_TRUE(waitFor([&] { return std::abs(position() - sought) < 1.0; }, 3000))
        << "position " << position() << " expected about " << sought;
    // The timer follows the player again from there.
    EXPECT_TRUE(waitFor([&] { return knob->Left() > held; }, 3000)) << knob->Left();
    EXPECT_EQ(player->PlayState(), MediaPlayerControl::Playing);
}

// Dragged with the real pointer past either end of the track, the knob
// stays between 15 and 291 at every step and after the release; released
// left of the track's start, the clip plays on from its start.
TEST_F(ViewModes, KnobDraggedPastTheEndsStaysOnTheTrack)
{
    playClip();
    ImageControl *knob = main->imgPro;
    ASSERT_TRUE(waitFor([&] { return knob->Left() > 30; }, 5000)) << knob->Left();
    auto expectOnTrack = [&](const char *when) {
        EXPECT_GE(knob->Left(), 15) << when;
        EXPECT_LE(knob->Left(), 291) << when;
    };
    // Press in the knob, pull it in steps to `by` pixels from where it was
    // pressed and back a little, then let go.
    auto drag = [&](int by, const char *way) {
        SCOPED_TRACE(way);
        const QPoint grip = onTheScreen(knob, QPoint(knob->width() / 2, knob->height() / 2));
        ASSERT_TRUE(pointerTo(grip));
        settle();
        ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        ASSERT_TRUE(waitFor([&] { return main->Seek_flag == 1; }, 3000));
        for (int i = 1; i <= 8; ++i) {
            ASSERT_TRUE(pointerTo(grip + QPoint(by * i / 8, 0)));
            settle(50);
            expectOnTrack("during the drag");
        }
        ASSERT_TRUE(pointerTo(grip + QPoint(by - (by > 0 ? 20 : -20), 0)));
        settle(50);
        expectOnTrack("moving back beyond the end");
        ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        ASSERT_TRUE(waitFor([&] { return main->Seek_flag == 0; }, 3000));
        expectOnTrack("after the release");
    };

    drag(-300, "past the start");
    EXPECT_LE(knob->Left(), 20);
    // Sought to the start, not counted from the end: the clip goes on.
    EXPECT_TRUE(waitFor([&] { return position() >= 0 && position() < 1.5; }, 3000)) << position();
    QTest::qWait(700);
    EXPECT_EQ(player->PlayState(), MediaPlayerControl::Playing);
    EXPECT_GT(position(), 0.3);
    EXPECT_LT(position(), 3.0);

    drag(500, "past the end");
    EXPECT_GE(knob->Left(), 285);
    settle(300);
    expectOnTrack("once the timer has moved it");
}

// Full screen shows the video on the whole screen, as the window manager's
// full-screen state; Esc on the keyboard leaves it and the video is back
// over the video area.
TEST_F(ViewModes, FullScreenFillsTheScreenAndEscLeavesIt)
{
    playClip();
    frmWM *video = forms->frmWM();
    const QRect normal = playerRect();
    EXPECT_EQ(normal, QRect(14, 19, 294, 222));
    const QRect screenRect = video->screen()->geometry();
    auto fullScreenState = [&] {
        return WindowManager::netWmState(xid(video)).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN"));
    };

    main->imgFull_Click();
    EXPECT_TRUE(waitFor(
        [&] {
            return WindowManager::onScreen(xid(video)) == screenRect
                && WindowManager::onScreen(xid(player->widget())).size() == screenRect.size();
        },
        5000))
        << "window " << whereIs(video) << ", video "
        << ::testing::PrintToString(WindowManager::onScreen(xid(player->widget())));
    EXPECT_TRUE(waitFor(fullScreenState, 3000))
        << "_NET_WM_STATE: " << WindowManager::netWmState(xid(video)).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(waitFor([&] { return videoShows(); }, 5000));
    test::screenshot("fullscreen");

    ASSERT_TRUE(waitFor([&] { return video->isActiveWindow(); }, 3000)) << "the video window has no keyboard focus";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor(
        [&] {
            return playerRect() == normal && WindowManager::onScreen(xid(player->widget())).size() == QSize(295, 223);
        },
        5000))
        << "window " << ::testing::PrintToString(playerRect()) << ", video "
        << ::testing::PrintToString(WindowManager::onScreen(xid(player->widget())));
    EXPECT_FALSE(fullScreenState());
    EXPECT_TRUE(video->isVisible());
    EXPECT_EQ(player->PlayState(), MediaPlayerControl::Playing);
    EXPECT_TRUE(waitFor([&] { return videoShows(); }, 5000));
}

// Minimise iconifies the main window and takes the video and the windows
// beside it away; the restore, as the task bar gives it, brings the
// playing video back over the video area with the bar and the panel.
TEST_F(ViewModes, MinimiseAndRestoreBringTheVideoBack)
{
    playClip();
    const QRect normal = playerRect();

    main->imgMini_Click();
    EXPECT_TRUE(waitFor(
        [&] { return main->isMinimized() && WindowManager::wmState(xid(main)) == WindowManager::Iconic; }, 5000))
        << "WM_STATE " << WindowManager::wmState(xid(main));
    settle(300);
    EXPECT_TRUE(main->isMinimized());
    EXPECT_TRUE(main->Mini_flag);
    EXPECT_FALSE(forms->frmWM()->isVisible());
    EXPECT_NE(WindowManager::wmState(xid(forms->frmWM())), WindowManager::Normal);
    // What minimising closes stays closed until the restore.
    EXPECT_FALSE(forms->isLoaded(Form::frmDown2) && forms->frmDown2()->isVisible());
    EXPECT_FALSE(forms->isLoaded(Form::frmRemocon) && forms->frmRemocon()->isVisible());

    main->showNormal();
    EXPECT_TRUE(waitFor(
        [&] { return !main->isMinimized() && WindowManager::wmState(xid(main)) == WindowManager::Normal; }, 5000));
    ASSERT_TRUE(waitFor([&] { return forms->frmWM()->isVisible(); }, 5000));
    frmWM *video = forms->frmWM();
    EXPECT_TRUE(waitFor([&] { return WindowManager::wmState(xid(video)) == WindowManager::Normal; }, 5000));
    EXPECT_TRUE(waitFor([&] { return shownWherePut(main); }, 2000)) << whereIs(main);
    EXPECT_EQ(playerRect(), normal);
    EXPECT_FALSE(main->Mini_flag);
    EXPECT_TRUE(forms->frmDown2()->isVisible());
    EXPECT_TRUE(forms->frmRemocon()->isVisible());
    EXPECT_EQ(player->PlayState(), MediaPlayerControl::Playing);
    const double restoredAt = position();
    EXPECT_TRUE(waitFor([&] { return position() > restoredAt + 0.5; }, 3000))
        << "the clip does not go on from " << restoredAt << " s";
    EXPECT_TRUE(waitFor([&] { return videoShows(); }, 5000)) << "the video area stays black";
    test::screenshot("restored-after-minimise");
}

// Always-on-top on keeps the main window above a window that is raised
// over it, with the video still above the main window and still showing;
// off puts the main window under that window again.
TEST_F(ViewModes, AlwaysOnTopChangesTheStacking)
{
    playClip();
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.setGeometry(main->geometry().adjusted(60, 60, 60, 60));
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    auto topmost = [](const QWidget *w) {
        return WindowManager::netWmState(xid(w)).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
    };

    main->imgTv_Click();
    EXPECT_EQ(main->imgTv->ToolTipText(), QStringLiteral("보통"));
    other.raise();
    other.activateWindow();
    EXPECT_TRUE(waitFor([&] { return topmost(main) && above(main, &other); }, 5000)) << stackingOrder();
    EXPECT_TRUE(topmost(forms->frmWM()));
    EXPECT_TRUE(above(forms->frmWM(), main)) << stackingOrder();
    EXPECT_TRUE(topmost(forms->frmDown2()));
    settle(500);
    EXPECT_TRUE(waitFor([&] { return videoShows(); }, 5000)) << "the video area stays black";
    test::screenshot("always-on-top");

    main->imgTv_Click();
    EXPECT_EQ(main->imgTv->ToolTipText(), QStringLiteral("항상위"));
    EXPECT_TRUE(waitFor([&] { return !topmost(main) && above(&other, main); }, 5000)) << stackingOrder();
    EXPECT_FALSE(topmost(forms->frmWM()));
    EXPECT_TRUE(above(forms->frmWM(), main)) << stackingOrder();
    EXPECT_TRUE(waitFor([&] { return videoShows(); }, 5000)) << "the video area stays black";
}

// The task bar's entry (the desktop activates the main window) brings the
// program up as one: the bar and the player come up with the main window
// over another program's window that covered them. The panel keeps its
// place in the stacking: raised along, it would stay above other programs
// once always-on-top is switched off.
TEST_F(ViewModes, ActivatingTheMainWindowBringsItsWindowsUp)
{
    playClip();
    FormWindow *panel = forms->window(Form::frmRemocon);
    FormWindow *bar = forms->window(Form::frmDown2);
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.setGeometry(main->geometry().united(panel->geometry()).united(bar->geometry()));
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.raise();
    other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return above(&other, main) && above(&other, panel) && above(&other, bar); }, 5000))
        << stackingOrder();

    ASSERT_TRUE(test::xdotool({QStringLiteral("windowactivate"), QString::number(xid(main))}));
    EXPECT_TRUE(waitFor([&] { return above(main, &other) && above(bar, &other); }, 5000)) << stackingOrder();
    EXPECT_TRUE(above(forms->frmWM(), main)) << stackingOrder();
    settle(300);
    EXPECT_TRUE(above(&other, panel)) << stackingOrder();
    EXPECT_TRUE(waitFor([&] { return videoShows(); }, 5000)) << "the video area stays black";
}

// The main window at ×1 and ×2 and in compact view, with the video playing,
// as the member sees them (screenshots when MIVONA_SCREENSHOTS is set).
TEST_F(ViewModes, LayoutOnTheScreenAtBothScalesAndCompact)
{
    playClip();
    main->FormReSize(1);
    settle(400);
    EXPECT_TRUE(waitFor([&] { return shownWherePut(main); }, 2000)) << whereIs(main);
    EXPECT_EQ(WindowManager::onScreen(xid(main)).size(), QSize(321, 257));
    EXPECT_EQ(playerRect(), expectedPlayer(1));
    EXPECT_TRUE(waitFor([&] { return videoShows(); }, 5000));
    test::screenshot("scale1");

    main->FormReSize(2);
    settle(400);
    // The window is hidden and shown again: the window manager maps it
    // anew, and the program must still know where it stands.
    EXPECT_TRUE(waitFor([&] { return shownWherePut(main); }, 2000)) << whereIs(main);
    EXPECT_EQ(WindowManager::onScreen(xid(main)).size(), QSize(642, 514));
    EXPECT_TRUE(waitFor([&] { return playerRect() == expectedPlayer(2); }, 3000))
        << ::testing::PrintToString(playerRect()) << "; main " << whereIs(main) << "; player "
        << whereIs(forms->frmWM());
    EXPECT_EQ(WindowManager::onScreen(xid(player->widget())).size(), QSize(590, 446));
    EXPECT_TRUE(waitFor([&] { return videoShows(); }, 5000));
    const QRect remocon = WindowManager::onScreen(xid(forms->frmRemocon()));
    EXPECT_TRUE(main->screen()->geometry().contains(remocon)) << ::testing::PrintToString(remocon);
    test::screenshot("scale2");

    main->imgTop_Click();
    settle(400);
    EXPECT_EQ(main->imgTop->ToolTipText(), QStringLiteral("원래대로"));
    EXPECT_EQ(main->Scale_pre, 1.0f);
    EXPECT_EQ(WindowManager::onScreen(xid(main)).size(), QSize(321, 19));
    EXPECT_EQ(main->Height(), 290);
    EXPECT_FALSE(forms->frmWM()->isVisible());
    // Only the strip with the caption buttons is left on the screen.
    EXPECT_FALSE(forms->frmDown2()->isVisible());
    EXPECT_FALSE(forms->frmRemocon()->isVisible());
    test::screenshot("compact");

    main->imgTop_Click();
    settle(400);
    EXPECT_EQ(main->imgTop->ToolTipText(), QStringLiteral("간략화"));
    EXPECT_TRUE(waitFor([&] { return forms->frmWM()->isVisible(); }, 3000));
    EXPECT_TRUE(waitFor([&] { return shownWherePut(main); }, 2000)) << whereIs(main);
    EXPECT_EQ(playerRect(), expectedPlayer(1));
    EXPECT_TRUE(waitFor([&] { return videoShows(); }, 5000)) << "the video area stays black";
    test::screenshot("restored-from-compact");
}

namespace {

// The window's WM_WINDOW_ROLE as the X server has it (its WM_NAME when it
// has no role).
QString roleOnTheServer(const QWidget *w) { return WindowManager::role(xid(w)); }

// A restore as a task bar gives it: _NET_ACTIVE_WINDOW to the window manager.
bool activateByTheDesktop(const QWidget *w)
{
    return xdotool({QStringLiteral("windowactivate"), QString::number(xid(w))});
}

} // namespace

class ViewModesRestore : public ViewModes {
protected:
    // Minimise by the button, then the restore from the task bar.
    void minimiseAndRestore()
    {
        main->imgMini_Click();
        ASSERT_TRUE(waitFor([&] { return WindowManager::wmState(xid(main)) == WindowManager::Iconic; }, 5000))
            << "WM_STATE " << WindowManager::wmState(xid(main));
        settle(300);
        ASSERT_TRUE(activateByTheDesktop(main));
        ASSERT_TRUE(waitFor(
            [&] { return !main->isMinimized() && WindowManager::wmState(xid(main)) == WindowManager::Normal; }, 5000))
            << "WM_STATE " << WindowManager::wmState(xid(main));
        ASSERT_TRUE(waitFor([&] { return forms->frmWM()->isVisible(); }, 5000));
    }

    // The main window on the screen, not minimised, where the program put it.
    void expectMainShown(QSize size)
    {
        EXPECT_TRUE(waitFor(
            [&] {
                return WindowManager::wmState(xid(main)) == WindowManager::Normal
                    && !WindowManager::netWmState(xid(main)).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"))
                    && WindowManager::onScreen(xid(main)).size() == size;
            },
            5000))
            << "WM_STATE " << WindowManager::wmState(xid(main)) << ", _NET_WM_STATE "
            << WindowManager::netWmState(xid(main)).join(QLatin1Char(' ')).toStdString() << ", " << whereIs(main);
        EXPECT_FALSE(main->isMinimized());
    }

    // The playing video over the video area, with a picture, and the windows
    // still known by their roles.
    void expectVideoAndRoles(const char *after)
    {
        SCOPED_TRACE(after);
        frmWM *video = forms->frmWM();
        EXPECT_TRUE(waitFor([&] { return WindowManager::wmState(xid(video)) == WindowManager::Normal; }, 5000));
        EXPECT_EQ(player->PlayState(), MediaPlayerControl::Playing);
        EXPECT_TRUE(waitFor([&] { return videoShows(); }, 5000)) << "the video area stays black";
        EXPECT_TRUE(waitFor(
            [&] {
                return roleOnTheServer(main) == QStringLiteral("frmMain1")
                    && roleOnTheServer(video) == QStringLiteral("frmWM")
                    && roleOnTheServer(forms->frmDown2()) == QStringLiteral("frmDown2");
            },
            3000))
            << "roles: " << roleOnTheServer(main).toStdString() << ' ' << roleOnTheServer(video).toStdString() << ' '
            << roleOnTheServer(forms->frmDown2()).toStdString();
    }

    // Always-on-top still on for the main window, the video and the bar.
    void expectKeptOnTop(const char *after)
    {
        SCOPED_TRACE(after);
        auto above = [](const QWidget *w) {
            return WindowManager::netWmState(xid(w)).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
        };
        EXPECT_TRUE(waitFor([&] { return above(main) && above(forms->frmWM()) && above(forms->frmDown2()); }, 3000))
            << above(main) << above(forms->frmWM()) << above(forms->frmDown2());
    }

    // A new play request (a zap) shows its picture too.
    void expectZapShows()
    {
        playClip();
        EXPECT_TRUE(waitFor([&] { return videoShows(); }, 5000)) << "the video area stays black after a zap";
    }
};

// After a minimise and the task bar's restore, a size change and the
// compact view leave the main window on the screen (the restore leaves no
// iconic state behind for the next time the window is mapped).
TEST_F(ViewModesRestore, SizeChangesAfterTheTaskBarsRestoreKeepTheWindowShown)
{
    playClip();
    minimiseAndRestore();
    expectMainShown(QSize(321, 257));

    main->FormReSize(1.3f);
    settle(400);
    expectMainShown(QSize(417, 334));
    EXPECT_TRUE(forms->frmWM()->isVisible());
    test::screenshot("resized-after-restore");

    minimiseAndRestore();
    main->imgTop_Click();
    settle(400);
    expectMainShown(QSize(321, 19));
    main->imgTop_Click();
    settle(400);
    // Back from the compact view at 5000 twips high; the region shows the skin.
    expectMainShown(QSize(321, 333));
    EXPECT_TRUE(waitFor([&] { return videoShows(); }, 5000));
    test::screenshot("compact-after-restore");
}

// With always-on-top on, a minimise and restore and a round trip through
// the compact view bring the video back with its picture; the windows keep
// their roles, and the next play request shows too.
TEST_F(ViewModesRestore, AlwaysOnTopMinimiseAndCompactViewKeepTheVideo)
{
    playClip();
    main->imgTv_Click();
    ASSERT_EQ(main->imgTv->ToolTipText(), QStringLiteral("보통"));
    settle(300);

    minimiseAndRestore();
    expectMainShown(QSize(321, 257));
    expectVideoAndRoles("minimise and restore");
    expectKeptOnTop("minimise and restore");
    test::screenshot("on-top-restored-after-minimise");

    main->imgTop_Click();
    settle(400);
    main->imgTop_Click();
    ASSERT_TRUE(waitFor([&] { return forms->frmWM()->isVisible(); }, 5000));
    expectMainShown(QSize(321, 333));
    expectVideoAndRoles("compact view and back");
    expectKeptOnTop("compact view and back");
    test::screenshot("on-top-restored-from-compact");

    expectZapShows();
    test::screenshot("on-top-zap");
}

// A round trip through full screen, then a minimise and restore: the video
// is back with its picture, and so is the next one.
TEST_F(ViewModesRestore, FullScreenThenMinimiseKeepsTheVideo)
{
    playClip();
    frmWM *video = forms->frmWM();
    main->imgFull_Click();
    ASSERT_TRUE(waitFor(
        [&] { return WindowManager::netWmState(xid(video)).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")); },
        5000));
    ASSERT_TRUE(waitFor([&] { return video->isActiveWindow(); }, 3000));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor(
        [&] { return !WindowManager::netWmState(xid(video)).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")); },
        5000));
    settle(300);

    minimiseAndRestore();
    expectMainShown(QSize(321, 257));
    expectVideoAndRoles("full screen, minimise and restore");
    test::screenshot("restored-after-full-screen-and-minimise");

    expectZapShows();
    test::screenshot("zap-after-full-screen-and-minimise");
}

// A minimise by the window manager takes the video, the bar and the panel
// away as the button does; after its restore, the button's minimise and a
// second restore bring the video back with its picture and its role.
TEST_F(ViewModesRestore, MinimiseByTheWindowManagerIsTheButtonsMinimise)
{
    playClip();
    ASSERT_TRUE(xdotool({QStringLiteral("windowminimize"), QString::number(xid(main))}));
    ASSERT_TRUE(waitFor(
        [&] { return main->isMinimized() && WindowManager::wmState(xid(main)) == WindowManager::Iconic; }, 5000))
        << "WM_STATE " << WindowManager::wmState(xid(main));
    EXPECT_TRUE(waitFor(
        [&] {
            return !forms->frmWM()->isVisible() && !(forms->isLoaded(Form::frmDown2) && forms->frmDown2()->isVisible())
                && !(forms->isLoaded(Form::frmRemocon) && forms->frmRemocon()->isVisible());
        },
        3000));
    EXPECT_NE(WindowManager::wmState(xid(forms->frmWM())), WindowManager::Normal);
    EXPECT_TRUE(main->Mini_flag);
    test::screenshot("minimised-by-the-window-manager");

    ASSERT_TRUE(activateByTheDesktop(main));
    ASSERT_TRUE(waitFor([&] { return !main->isMinimized() && forms->frmWM()->isVisible(); }, 5000));
    expectMainShown(QSize(321, 257));
    expectVideoAndRoles("the window manager's minimise and restore");

    minimiseAndRestore();
    expectMainShown(QSize(321, 257));
    expectVideoAndRoles("then the button's minimise and a restore");
    EXPECT_TRUE(
        waitFor([&] { return WindowManager::wmState(xid(forms->frmRemocon())) == WindowManager::Normal; }, 3000))
        << "the panel is not on the screen";
    test::screenshot("restored-after-both-minimises");
}
