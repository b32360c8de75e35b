// The program's windows as the desktop moves, sizes and stacks them: the
// window manager's own moves (Alt + drag, its keyboard move), a new size
// while the video is full screen, the panel minimised by its own button,
// and always-on-top switched off under another program's window. Real
// components, openbox, and input through the X server (xdotool); what is
// checked is what the X server shows.
#include "LocalService.h"
#include "Printers.h"
#include "RealProgram.h"
#include "Wait.h"
#include "WindowManager.h"
#include "WindowsUnderWm.h"
#include "components/MediaPlayerControl.h"
#include "components/RealAudioControl.h"
#include "mainwindow/FormWindow.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"
#include "remote/frmRemocon.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

#include <cmath>
#include <ostream>

using namespace mivona;
using namespace mivona::test;

namespace {

// The window manager's keyboard move takes its keys a little apart.
constexpr int KeyGapMs = 30;

class DesktopMoves : public test::WindowsUnderWm {
protected:
    void TearDown() override { releaseInput(QStringLiteral("space+ctrl+alt+r")); }

    // The 10 s clip in the player of that kind, until it plays.
    void playClip(PlayerKind kind)
    {
        askForClip(kind);
        window = playerWindow(kind);
        if (kind == PlayerKind::Media) {
            auto *p = forms->frmWM()->MediaPlayer1;
            video = p->widget();
            ASSERT_TRUE(waitFor([&] {
                return p->PlayState() == MediaPlayerControl::Playing && p->CurrentPosition().value_or(0) > 0.2;
            }));
        } else {
            auto *p = forms->frmRP()->RealAudio1;
            video = p->widget();
            ASSERT_TRUE(waitFor([&] { return p->GetPlayState() == RealAudioControl::Playing; }));
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    // The screen shows a moving picture in `area`.
    static bool pictureAt(const QRect &area)
    {
        return !area.isEmpty() && test::isPicture(WindowManager::grabScreen(area));
    }

    // Where the attached windows must stand for the main window's place on
    // the screen, against where they do; "" when all are right.
    std::string attachedOutOfPlace() const
    {
        std::string wrong;
        const QRect m = onScreen(main);
        const float s = main->Scale_pre;
        auto check = [&](const char *name, const QWidget *w, QPoint expected) {
            const QPoint at = onScreen(w).topLeft();
            if (std::abs(at.x() - expected.x()) > 1 || std::abs(at.y() - expected.y()) > 1)
                wrong += std::string(name) + " at " + ::testing::PrintToString(at) + " for "
                    + ::testing::PrintToString(expected) + "; ";
        };
        if (window && window->isVisible())
            check("player", window, m.topLeft() + QPoint(px(210 * s), px(280 * s)));
        for (Form f : {Form::frmDown, Form::frmDown2}) {
            const FormWindow *w = forms->ifLoaded(f);
            if (!w || !w->isVisible())
                continue;
            const double top = (f == Form::frmDown ? 3800 : 3820) * s;
            check(f == Form::frmDown ? "browser" : "compact bar", w,
                  QPoint(px(m.x() * 15 + main->Width() / 2 - w->Width() / 2), px(m.y() * 15 + top)));
        }
        return wrong;
    }

    FormWindow *window = nullptr; // the player window
    QWidget *video = nullptr;     // its control's video
};

// ------------------------------------------------- a new size in full screen

struct FullScreenCase {
    const char *name;
    PlayerKind kind;    // the player
    const char *before; // the size key before full screen
    float during;       // the scale of the size key pressed in full screen
    const char *duringKey;
    bool leaveByDoubleClick; // else by Esc
};

std::ostream &operator<<(std::ostream &os, const FullScreenCase &c) { return os << c.name; }

class FullScreenSize : public DesktopMoves, public ::testing::WithParamInterface<FullScreenCase> {};

// A size key while the video is full screen leaves the whole screen showing
// the video, the far corner too, and a double-click there leaves full
// screen; back in its place the video has the size of the new layout, not
// the one full screen began with.
TEST_P(FullScreenSize, TheVideoFillsTheScreenAndTakesTheNewSizeOnReturn)
{
    const FullScreenCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(playClip(c.kind));
    ASSERT_TRUE(focusOnTheProgram());
    ASSERT_TRUE(keys(QStringLiteral("key"), QString::fromLatin1(c.before), KeyGapMs));
    settle(300);
    const float s0 = main->Scale_pre;
    ASSERT_TRUE(
        waitFor([&] { return onScreen(video).size() == QSize(std::lround(295 * s0), std::lround(223 * s0)); }, 3000))
        << ::testing::PrintToString(onScreen(video));

    ASSERT_TRUE(clickAt(onTheScreen(main, main->imgFull->geometry().center())));
    const QRect screen = window->screen()->geometry();
    ASSERT_TRUE(waitFor([&] { return onScreen(window) == screen && onScreen(video) == screen; }, 5000))
        << "window " << ::testing::PrintToString(onScreen(window)) << ", video "
        << ::testing::PrintToString(onScreen(video));

    ASSERT_TRUE(keys(QStringLiteral("key"), QString::fromLatin1(c.duringKey), KeyGapMs));
    ASSERT_TRUE(waitFor([&] { return main->Scale_pre == c.during; }, 3000)) << main->Scale_pre;
    settle(500);
    EXPECT_EQ(onScreen(window), screen);
    EXPECT_EQ(onScreen(video), screen);
    const QRect farCorner(screen.right() - 200, screen.bottom() - 150, 150, 100);
    EXPECT_TRUE(waitFor([&] { return pictureAt(farCorner); }, 5000)) << "the far corner of the screen shows no picture";
    test::screenshot("full-screen-new-size");

    if (c.leaveByDoubleClick)
        ASSERT_TRUE(clickAt(farCorner.center(), 2));
    else
        ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("Escape"), KeyGapMs));
    const QSize windowSize(px(4410 * c.during), px(3330 * c.during));
    const QSize videoSize(std::lround(295 * c.during), std::lround(223 * c.during));
    EXPECT_TRUE(waitFor(
        [&] {
            const QRect m = onScreen(main), w = onScreen(window);
            const QPoint offset = w.topLeft() - m.topLeft();
            return w.size() == windowSize && std::abs(offset.x() - 210 * c.during / 15) <= 1
                && std::abs(offset.y() - 280 * c.during / 15) <= 1 && onScreen(video) == QRect(w.topLeft(), videoSize);
        },
        5000))
        << "window " << ::testing::PrintToString(onScreen(window)) << " (main "
        << ::testing::PrintToString(onScreen(main)) << "), video " << ::testing::PrintToString(onScreen(video));
    EXPECT_FALSE(WindowManager::netWmState(xid(window)).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")));
    EXPECT_TRUE(waitFor([&] { return pictureAt(onScreen(video)); }, 5000)) << "no picture in the video area";
    test::screenshot("full-screen-new-size-left");
    // Laid out at 1.0 again, the video is the size of 1.0: the layout's
    // sizes go on counting after full screen.
    main->FormReSize(1);
    EXPECT_TRUE(waitFor([&] { return onScreen(video).size() == QSize(295, 223); }, 3000))
        << ::testing::PrintToString(onScreen(video));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullScreenSize,
    ::testing::Values(
        FullScreenCase{"WindowsMediaLargerLeftByDoubleClick", PlayerKind::Media, "ctrl+1", 1.6f, "ctrl+3", true},
        FullScreenCase{"WindowsMediaLargerLeftByEsc", PlayerKind::Media, "ctrl+1", 1.6f, "ctrl+3", false},
        FullScreenCase{"WindowsMediaSmallerLeftByEsc", PlayerKind::Media, "ctrl+3", 1.0f, "ctrl+1", false},
        FullScreenCase{"RealAudioLargerLeftByEsc", PlayerKind::RealAudio, "ctrl+1", 1.6f, "ctrl+3", false}),
    [](const ::testing::TestParamInfo<FullScreenCase> &info) { return std::string(info.param.name); });

// ------------------------------------------------ the window manager's moves

struct MoveCase {
    const char *name;
    // Moves the main window by about (dx, dy) pixels the window manager's
    // way; the point is bare skin of the main window.
    bool (*move)(QPoint skin, quint64 window, int dx, int dy);
    bool exact; // the move is by (dx, dy) exactly
};

std::ostream &operator<<(std::ostream &os, const MoveCase &c) { return os << c.name; }

bool altDrag(QPoint skin, quint64, int dx, int dy)
{
    if (!pointerTo(skin) || !keys(QStringLiteral("keydown"), QStringLiteral("alt"), KeyGapMs))
        return false;
    bool ok = xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 1; ok && i <= 8; ++i) {
        ok = pointerTo(skin + QPoint(dx * i / 8, dy * i / 8));
        settle(40);
    }
    ok = xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}) && ok;
    return keys(QStringLiteral("keyup"), QStringLiteral("alt"), KeyGapMs) && ok;
}

// Openbox's window menu (Alt + Space), its "Move" entry, then the arrow keys
// and Return.
bool keyboardMove(QPoint, quint64 window, int dx, int dy)
{
    if (!xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}))
        return false;
    if (!keys(QStringLiteral("key"), QStringLiteral("alt+space"), KeyGapMs))
        return false;
    settle(300);
    if (!keys(QStringLiteral("key"), QStringLiteral("m"), KeyGapMs))
        return false;
    settle(300);
    bool ok = true;
    for (int i = 0; ok && i < std::abs(dx) / 10; ++i)
        ok = keys(QStringLiteral("key"), dx > 0 ? QStringLiteral("Right") : QStringLiteral("Left"), KeyGapMs);
    for (int i = 0; ok && i < std::abs(dy) / 10; ++i)
        ok = keys(QStringLiteral("key"), dy > 0 ? QStringLiteral("Down") : QStringLiteral("Up"), KeyGapMs);
    return keys(QStringLiteral("key"), QStringLiteral("Return"), KeyGapMs) && ok;
}

class WindowManagerMove : public DesktopMoves, public ::testing::WithParamInterface<MoveCase> {};

// Moved by the window manager, the main window takes that place: the
// player, the compact bar and the browser stand by it as after a drag, and
// a click on the skin afterwards leaves it there.
TEST_P(WindowManagerMove, TheAttachedWindowsFollowAndAClickKeepsThePlace)
{
    const MoveCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(playClip(PlayerKind::Media));
    forms->window(Form::frmDown)->show();
    main->FormReSize(1);
    ASSERT_TRUE(waitFor([&] { return attachedOutOfPlace().empty(); }, 3000)) << attachedOutOfPlace();
    settle(300);
    const QRect before = onScreen(main);

    ASSERT_TRUE(c.move(bareSkin(), xid(main), 120, 80));
    QRect after;
    ASSERT_TRUE(waitFor([&] { return (after = onScreen(main)).topLeft() != before.topLeft(); }, 3000))
        << "the window manager did not move it";
    settle(500);
    after = onScreen(main);
    if (c.exact) {
        EXPECT_EQ(after.topLeft() - before.topLeft(), QPoint(120, 80));
    }
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(waitFor([&] { return attachedOutOfPlace().empty(); }, 3000)) << attachedOutOfPlace();
    EXPECT_EQ(QPoint(px(main->Left()), px(main->Top())), after.topLeft());
    test::screenshot("moved-by-the-window-manager");

    // A click on the skin is a drag of no length: the window stays.
    ASSERT_TRUE(clickAt(bareSkin()));
    settle(500);
    EXPECT_EQ(onScreen(main), after);
    EXPECT_TRUE(attachedOutOfPlace().empty()) << attachedOutOfPlace();
    // And a drag on the skin goes on from the new place.
    const QPoint from = bareSkin();
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(pointerTo(from + QPoint(15, 0)));
    settle(100);
    ASSERT_TRUE(pointerTo(from + QPoint(30, 0)));
    settle(100);
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    EXPECT_TRUE(waitFor([&] { return onScreen(main).topLeft() == after.topLeft() + QPoint(30, 0); }, 3000))
        << ::testing::PrintToString(onScreen(main)) << " after " << ::testing::PrintToString(after);
    EXPECT_TRUE(waitFor([&] { return attachedOutOfPlace().empty(); }, 3000)) << attachedOutOfPlace();
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowManagerMove,
                         ::testing::Values(MoveCase{"AltDrag", &altDrag, true},
                                           MoveCase{"KeyboardMove", &keyboardMove, false}),
                         [](const ::testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ the panel

struct PanelBackCase {
    const char *name;
    bool byMainWindowsRestore; // else by Space + R
};

std::ostream &operator<<(std::ostream &os, const PanelBackCase &c) { return os << c.name; }

class PanelMinimised : public DesktopMoves, public ::testing::WithParamInterface<PanelBackCase> {};

// The panel minimised by its own button is off the screen, and comes back
// with Space + R, or with the main window's restore.
TEST_P(PanelMinimised, ComesBack)
{
    FormWindow *panel = forms->window(Form::frmRemocon);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    ASSERT_TRUE(clickAt(onTheScreen(panel, forms->frmRemocon()->imgMini->geometry().center())));
    ASSERT_TRUE(waitFor([&] { return WindowManager::wmState(xid(panel)) == WindowManager::Iconic; }, 5000))
        << "the panel's own minimise button did not minimise it";
    settle(300);
    EXPECT_EQ(WindowManager::wmState(xid(panel)), WindowManager::Iconic);

    if (GetParam().byMainWindowsRestore) {
        ASSERT_TRUE(xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(xid(main))}));
        ASSERT_TRUE(waitFor(
            [&] { return WindowManager::wmState(xid(main)) == WindowManager::Iconic && main->isMinimized(); }, 5000));
        ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QString::number(xid(main))}));
    } else {
        ASSERT_TRUE(focusOnTheProgram());
        ASSERT_TRUE(keys(QStringLiteral("keydown"), QStringLiteral("space"), KeyGapMs));
        ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("r"), KeyGapMs));
        ASSERT_TRUE(keys(QStringLiteral("keyup"), QStringLiteral("space"), KeyGapMs));
    }
    FormWindow *shown = nullptr;
    EXPECT_TRUE(waitFor(
        [&] {
            shown = forms->ifLoaded(Form::frmRemocon);
            return shown && WindowManager::wmState(xid(shown)) == WindowManager::Normal && !onScreen(shown).isEmpty()
                && !shown->isMinimized();
        },
        5000))
        << "the panel stays minimised: "
        << (shown ? "WM_STATE " + std::to_string(WindowManager::wmState(xid(shown))) + ", on the screen "
                    + ::testing::PrintToString(onScreen(shown)) + (shown->isMinimized() ? ", minimised" : "")
                    + (shown->isVisible() ? ", visible" : "")
                  : std::string("not loaded"));
    ASSERT_TRUE(shown);
    const QRect r = onScreen(shown);
    EXPECT_EQ(r.size(), QSize(157, 367));
    EXPECT_TRUE(test::isPicture(WindowManager::grabScreen(r))) << "the panel's place shows no panel";
    // Once back, its button minimises it again.
    ASSERT_TRUE(clickAt(onTheScreen(shown, forms->frmRemocon()->imgMini->geometry().center())));
    EXPECT_TRUE(waitFor([&] { return WindowManager::wmState(xid(shown)) == WindowManager::Iconic; }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelMinimised,
                         ::testing::Values(PanelBackCase{"BySpaceAndR", false},
                                           PanelBackCase{"ByTheMainWindowsRestore", true}),
                         [](const ::testing::TestParamInfo<PanelBackCase> &info) {
                             return std::string(info.param.name);
                         });

// Always-on-top switched on and off with clicks on its button, another
// program's window over the panel: the panel ends under that window, as it
// was; only the main window's own windows came up with the clicks.
TEST_F(DesktopMoves, AlwaysOnTopOffLeavesThePanelUnderAnotherProgram)
{
    FormWindow *panel = forms->window(Form::frmRemocon);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    const QRect panelRect = onScreen(panel);
    constexpr QRgb Colour = qRgb(0x30, 0xa0, 0x50);
    AnotherProgram other(Colour, panelRect.adjusted(-10, -10, 10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(xid(&other))}));
    auto covered = [&] {
        const QImage shot = WindowManager::grabScreen(panelRect.adjusted(4, 4, -4, -4));
        qsizetype same = 0, all = 0;
        for (int y = 0; y < shot.height(); y += 3)
            for (int x = 0; x < shot.width(); x += 3, ++all)
                same += (shot.pixel(x, y) & 0xF0F0F0u) == (Colour & 0xF0F0F0u);
        return all > 0 && same > all * 9 / 10;
    };
    ASSERT_TRUE(waitFor(covered, 5000)) << "the other window does not cover the panel";

    const QPoint tv = onTheScreen(main, main->imgTv->geometry().center());
    ASSERT_TRUE(clickAt(tv));
    ASSERT_TRUE(waitFor([&] { return main->isAlwaysOnTop(); }, 3000));
    settle(500);
    ASSERT_TRUE(clickAt(tv));
    ASSERT_TRUE(waitFor([&] { return !main->isAlwaysOnTop(); }, 3000));
    settle(800);
    EXPECT_TRUE(covered()) << "the panel stands above the other program";
    const QList<quint64> stack = WindowManager::stacking();
    EXPECT_LT(stack.indexOf(xid(panel)), stack.indexOf(xid(&other)));
    test::screenshot("always-on-top-off-panel");
}

} // namespace
