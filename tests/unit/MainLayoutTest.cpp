#include "mainwindow/Geometry.h"
#include "mainwindow/MainLayout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace mivona::mainlayout {

void PrintTo(const Step &step, std::ostream *os)
{
    *os << "{window " << static_cast<int>(step.window) << ", act " << static_cast<int>(step.act) << ", where "
        << static_cast<int>(step.where) << ", at " << step.at.x() << "," << step.at.y() << "}";
}

} // namespace mivona::mainlayout

using namespace mivona;
using namespace mivona::mainlayout;

namespace {

Step act(Window w, Step::Act a) { return Step{w, a}; }
Step stack(Window w, InsertAfter where) { return Step{w, Step::Stack, where}; }

// The main window where the load step puts it.
const QRectF Main(5000, 2000, 4815, 3855);

Situation with(PlayerKind kind, bool shown, bool playing)
{
    Situation now;
    now.main = Main;
    now.playerShown[static_cast<int>(kind)] = shown;
    now.playerPlaying[static_cast<int>(kind)] = playing;
    return now;
}

// The steps of `plan` that concern `window`, in order.
Plan stepsOf(const Plan &plan, Window window)
{
    Plan only;
    for (const Step &step : plan) {
        if (step.window == window)
            only.append(step);
    }
    return only;
}

qsizetype indexOf(const Plan &plan, const Step &step) { return plan.indexOf(step); }

} // namespace

// Every control of the skin stays inside the window's pixels at every
// scale, and the caption buttons do not overlap: a slip in one rectangle
// shows here before it shows on the screen.
TEST(MainLayout, ControlsFitTheSkinAtEveryScale)
{
    for (float s : {1.0f, 1.3f, 2.0f, 2.4f}) {
        SCOPED_TRACE(s);
        const QSizeF window = scaled(WindowSize, s);
        const QRectF skin(0, 0, window.width() / geometry::TwipsPerPixel, window.height() / geometry::TwipsPerPixel);
        QList<QRectF> buttons;
        for (const ControlPlace &place : Controls) {
            const QRectF r = scaled(place.rect, s);
            EXPECT_TRUE(skin.adjusted(-0.01, -0.01, 0.01, 0.01).contains(r)) << static_cast<int>(place.control);
            if (place.control >= Control::imgTv && place.control <= Control::imgEnd)
                buttons.append(r);
        }
        for (qsizetype i = 0; i < buttons.size(); ++i)
            for (qsizetype j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(buttons[i].intersects(buttons[j])) << i << " and " << j;
    }
}

// The carried windows for a main-window rectangle and scale: the player
// over the video area, the browser and the bar centred under the layout,
// the bar just under the window as it stands, the panel beside it.
TEST(MainLayout, CarriedWindowsFollowTheMainWindow)
{
    const PlayerPlacement p = playerPlacement(Main.left(), Main.top(), 2.4f);
    EXPECT_FLOAT_EQ(p.left - 5000, 504);
    EXPECT_FLOAT_EQ(p.top - 2000, 672);
    EXPECT_FLOAT_EQ(p.width, 10584);
    EXPECT_FLOAT_EQ(p.height, 7992);
    EXPECT_FLOAT_EQ(p.controlWidth, 708);
    EXPECT_FLOAT_EQ(p.controlHeight, 535.2f);

    const double barWidth = 4350;
    const double middle = 5000 + 4815 / 2.0 - barWidth / 2;
    EXPECT_EQ(compactBarPlace(Main, barWidth, 1), QPointF(middle, 2000 + 3820));
    EXPECT_EQ(compactBarPlace(Main, barWidth, 2), QPointF(middle, 2000 + 7640));
    EXPECT_EQ(browserPlace(Main, barWidth, 2), QPointF(middle, 2000 + 7600));
    EXPECT_EQ(compactBarUnderWindow(QRectF(5000, 2000, 4815, 290), barWidth), QPointF(middle, 2000 + 270));
    EXPECT_EQ(panelAtStart(Main), QPointF(5000 + 4815 + 300, 1500));
    EXPECT_EQ(panelAfterResize(Main), QPointF(5000 + 4815 + 200, 1800));
    EXPECT_EQ(webOverlayPlace(Main), QPointF(5200, 2280));
}

// A play request closes the other player's window only when it shows.
TEST(MainLayout, PlayClosesTheOtherPlayerThatShows)
{
    for (PlayerKind kind : PlayerKinds) {
        const PlayerKind other = kind == PlayerKind::Media ? PlayerKind::RealAudio : PlayerKind::Media;
        const Plan shown = play(with(other, true, true), kind);
        ASSERT_EQ(shown.size(), 3);
        EXPECT_EQ(shown[0], act(playerWindow(other), Step::Close));
        EXPECT_EQ(shown[1], act(playerWindow(kind), Step::Show));
        EXPECT_EQ(shown[2].act, Step::PlacePlayer);
        EXPECT_EQ(shown[2].window, playerWindow(kind));
        EXPECT_FLOAT_EQ(shown[2].player.left, 5210);
        EXPECT_TRUE(stepsOf(play(with(other, false, true), kind), playerWindow(other)).isEmpty());
    }
}

// Each rule of the view modes holds for both players alike: for a player
// that shows (and plays), what each mode asks of its window, in order.
struct PlayerRule {
    const char *name;
    bool alwaysOnTop;
    Plan (*plan)(const Situation &);
    // What the plan asks of the player's window `w`.
    Plan (*expected)(Window w);
};

std::ostream &operator<<(std::ostream &os, const PlayerRule &r) { return os << r.name; }

class PlayerRules : public ::testing::TestWithParam<std::tuple<PlayerRule, PlayerKind>> {};

TEST_P(PlayerRules, AskTheSameOfBothPlayers)
{
    const auto &[rule, kind] = GetParam();
    Situation now = with(kind, true, true);
    now.alwaysOnTop = rule.alwaysOnTop;
    const Window w = playerWindow(kind);
    EXPECT_EQ(stepsOf(rule.plan(now), w), rule.expected(w));
    // A player window that is not there is asked nothing, except to come
    // back when it plays.
    Situation gone = with(kind, false, false);
    gone.alwaysOnTop = rule.alwaysOnTop;
    EXPECT_TRUE(stepsOf(rule.plan(gone), w).isEmpty());
}

Plan restored(const Situation &now) { return shownAgain(now, true); }
Plan resized(const Situation &now) { return shownAgain(now, false); }
Plan placeFocused(const Situation &now) { return placePlayers(now, true); }

const PlayerRule Rules[] = {
    {"AlwaysOnTopOn", false, &alwaysOnTopOn, [](Window w) { return Plan{stack(w, InsertAfter::Topmost)}; }},
    {"AlwaysOnTopOff", true, &alwaysOnTopOff, [](Window w) { return Plan{stack(w, InsertAfter::Bottom)}; }},
    {"LeaveViewMode", false, &leaveViewMode, [](Window w) { return Plan{stack(w, InsertAfter::Bottom)}; }},
    {"CompactViewOn", false, &compactViewOn, [](Window w) { return Plan{act(w, Step::Hide)}; }},
    {"CompactViewOff", false, &compactViewOff,
     [](Window w) {
         return Plan{act(w, Step::Show), stack(w, InsertAfter::NoTopmost)};
     }},
    {"CompactViewOffOnTop", true, &compactViewOff,
     [](Window w) {
         return Plan{act(w, Step::Show), stack(w, InsertAfter::Topmost)};
     }},
    {"Minimised", false, &minimised, [](Window w) { return Plan{act(w, Step::Hide)}; }},
    {"Restored", false, &restored, [](Window w) { return Plan{stack(w, InsertAfter::NoTopmost)}; }},
    {"RestoredOnTop", true, &restored, [](Window w) { return Plan{stack(w, InsertAfter::Topmost)}; }},
    {"Resized", false, &resized, [](Window) { return Plan{}; }},
    {"FullScreen", false, &fullScreen, [](Window w) { return Plan{act(w, Step::FullScreen)}; }},
    {"FullScreenOnTop", true, &fullScreen,
     [](Window w) {
         return Plan{stack(w, InsertAfter::Bottom), act(w, Step::FullScreen)};
     }},
    {"SkinClicked", false, &skinClicked, [](Window w) { return Plan{stack(w, InsertAfter::NoTopmost)}; }},
    {"SkinClickedOnTop", true, &skinClicked, [](Window) { return Plan{}; }},
};

// CompactViewOff and Restored bring back a player that plays although its
// window is hidden; one that does not play stays away.
TEST(MainLayout, OnlyAPlayingPlayerComesBack)
{
    for (PlayerKind kind : PlayerKinds) {
        const Window w = playerWindow(kind);
        EXPECT_EQ(stepsOf(compactViewOff(with(kind, false, true)), w).size(), 2);
        EXPECT_TRUE(stepsOf(compactViewOff(with(kind, true, false)), w).isEmpty());
        EXPECT_EQ(stepsOf(shownAgain(with(kind, false, true), true), w).size(), 1);
        EXPECT_TRUE(stepsOf(shownAgain(with(kind, true, false), true), w).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerRules,
                         ::testing::Combine(::testing::ValuesIn(Rules),
                                            ::testing::Values(PlayerKind::Media, PlayerKind::RealAudio)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name)
                                 + (std::get<1>(info.param) == PlayerKind::Media ? "_Media" : "_RealAudio");
                         });

// The order of the stacking matters to the window manager: the main window
// goes topmost before the windows over it, and comes down after them.
TEST(MainLayout, StackingOrderOfTheModes)
{
    Situation now = with(PlayerKind::RealAudio, true, true);
    now.browserShown = true;
    now.compactBarShown = true;
    now.compactBarWidth = 4350;
    const Plan on = alwaysOnTopOn(now);
    const Step mainOnTop = stack(Window::Main, InsertAfter::Topmost);
    EXPECT_EQ(on.first(), mainOnTop);
    // The open browser gives way to the bar, under the window, above all.
    EXPECT_LT(indexOf(on, act(Window::Browser, Step::Close)),
              indexOf(on, stack(Window::CompactBar, InsertAfter::Topmost)));
    EXPECT_EQ(stepsOf(on, Window::CompactBar),
              (Plan{act(Window::CompactBar, Step::Hide),
                    Step{Window::CompactBar, Step::Move, InsertAfter::NoTopmost,
                         compactBarUnderWindow(Main, now.compactBarWidth)},
                    stack(Window::CompactBar, InsertAfter::Topmost)}));
    EXPECT_EQ(on.last(), act(Window::Main, Step::AlwaysOnTopOn));

    now.alwaysOnTop = true;
    const Plan off = alwaysOnTopOff(now);
    EXPECT_LT(indexOf(off, stack(Window::AudioPlayer, InsertAfter::Bottom)),
              indexOf(off, stack(Window::Main, InsertAfter::Bottom)));
    EXPECT_LT(indexOf(off, stack(Window::Main, InsertAfter::Bottom)),
              indexOf(off, stack(Window::CompactBar, InsertAfter::Bottom)));
    EXPECT_EQ(off.last(), act(Window::Main, Step::AlwaysOnTopOff));

    // Full screen from always-on-top: the mode goes before the player
    // takes the screen.
    const Plan full = fullScreen(now);
    EXPECT_LT(indexOf(full, act(Window::Main, Step::AlwaysOnTopOff)),
              indexOf(full, act(Window::AudioPlayer, Step::FullScreen)));
    EXPECT_TRUE(stepsOf(fullScreen(with(PlayerKind::Media, true, true)), Window::Main).isEmpty());
}

// Shown again, the bar stands under the layout unless the browser is open,
// and is kept above other programs while the main window is; a minimise
// closes every carried window.
TEST(MainLayout, BarAndPanelAfterAResizeAndAMinimise)
{
    Situation now = with(PlayerKind::Media, false, false);
    now.scale = 2;
    now.compactBarWidth = 4350;
    const Plan plain = shownAgain(now, false);
    EXPECT_EQ(stepsOf(plain, Window::CompactBar),
              (Plan{act(Window::CompactBar, Step::Show),
                    Step{Window::CompactBar, Step::Move, InsertAfter::NoTopmost, compactBarPlace(Main, 4350, 2)}}));
    EXPECT_EQ(stepsOf(plain, Window::Panel),
              (Plan{Step{Window::Panel, Step::Move, InsertAfter::NoTopmost, panelAfterResize(Main)},
                    act(Window::Panel, Step::Show)}));
    now.browserShown = true;
    now.alwaysOnTop = true;
    EXPECT_EQ(stepsOf(shownAgain(now, false), Window::CompactBar),
              (Plan{stack(Window::CompactBar, InsertAfter::Topmost)}));

    const Plan gone = minimised(now);
    for (Window w : {Window::Browser, Window::CompactBar, Window::Panel, Window::WebOverlay, Window::Jukebox})
        EXPECT_EQ(stepsOf(gone, w), Plan{act(w, Step::Close)}) << static_cast<int>(w);
}
