#pragma once

#include "components/PlayRequest.h"
#include "mainwindow/WindowOrder.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>

// What the main window decides for itself and for the windows it carries:
// its skin's layout at a scale, where each carried window stands, and what
// each view mode shows, hides and stacks. The main window carries the plans
// out; nothing here touches a window.
namespace mivona::mainlayout {

// ------------------------------------------------------------------ skin

// The main window's size at scale 1, in twips.
inline constexpr QSizeF WindowSize{4815, 3855};
// The corner ellipse of the window's rounded region at scale 1, in pixels.
inline constexpr int RegionCorner = 15;
// The window's height in twips in compact view (the caption strip), and
// when it comes back from it.
inline constexpr double CompactHeight = 290;
inline constexpr double RestoredHeight = 5000;

// The controls of the skin, each at its rectangle in pixels at scale 1.
enum class Control {
    imgMain,
    imgRealOff,
    imgReal,
    imgTv,
    imgFull,
    imgMini,
    imgTop,
    imgEnd,
    imgPro,
};
struct ControlPlace {
    Control control;
    QRectF rect;
};
inline constexpr std::array<ControlPlace, 9> Controls{{
    {Control::imgMain, {0, 0, 321, 257}},
    {Control::imgRealOff, {16, 0, 68, 19}},
    {Control::imgReal, {14, 0, 68, 19}},
    {Control::imgTv, {143, 0, 30, 19}},
    {Control::imgFull, {232, 0, 17, 17}},
    {Control::imgMini, {252, 0, 17, 17}},
    {Control::imgTop, {272, 0, 17, 17}},
    {Control::imgEnd, {292, 0, 17, 17}},
    {Control::imgPro, {14, 242, 18, 8}},
}};

// A rectangle of the layout at scale s, in single precision as the layout
// computes it.
QRectF scaled(const QRectF &rect, float s);
QSizeF scaled(QSizeF size, float s);

// --------------------------------------------------------- carried windows

// Where a player window stands over the main window's video area at layout
// scale s, in single precision as the layout computes it: the window in
// twips, its player control in pixels.
struct PlayerPlacement {
    float left;
    float top;
    float width;
    float height;
    float controlWidth;
    float controlHeight;
};
PlayerPlacement playerPlacement(double mainLeft, double mainTop, float s);
// The video area's corner from the main window's at scale 1, in twips.
inline constexpr QPointF VideoAreaCorner{210, 280};

// The tops of the programme browser and of its compact bar under the main
// window at scale 1, in twips from the main window's top.
inline constexpr double BrowserTop = 3800;
inline constexpr double CompactBarTop = 3820;

// A window of `width` twips centred under the main window, `top` twips
// from the main window's top.
QPointF centredUnder(const QRectF &main, double width, double top);
// The browser and the compact bar under the layout at scale s.
QPointF browserPlace(const QRectF &main, double width, float s);
QPointF compactBarPlace(const QRectF &main, double width, float s);
// The compact bar just under the main window as it stands (its last 20
// twips covered).
QPointF compactBarUnderWindow(const QRectF &main, double width);
// The remote panel beside the main window: as the program starts, and
// after each size change.
QPointF panelAtStart(const QRectF &main);
QPointF panelAfterResize(const QRectF &main);
// The web overlay over the video area (at scale 1).
QPointF webOverlayPlace(const QRectF &main);

// ------------------------------------------------------------ view modes

// The windows a plan names.
enum class Window {
    Main,
    MediaPlayer, // the Windows Media player window
    AudioPlayer, // the RealAudio player window
    Browser,
    CompactBar,
    Panel,
    WebOverlay,
    Jukebox,
    List,
};
Window playerWindow(PlayerKind kind);
inline constexpr std::array<PlayerKind, 2> PlayerKinds{PlayerKind::Media, PlayerKind::RealAudio};

// What the plans look at: always-on-top, the main window's rectangle and
// scale, and which of the windows around it show.
struct Situation {
    bool alwaysOnTop = false;
    QRectF main;     // twips
    float scale = 1; // the layout scale
    bool browserShown = false;
    bool compactBarShown = false;
    double browserWidth = 0;    // twips
    double compactBarWidth = 0; // twips
    // By PlayerKind: the player window shows, its player plays.
    std::array<bool, 2> playerShown{};
    std::array<bool, 2> playerPlaying{};

    bool shown(PlayerKind kind) const { return playerShown[static_cast<int>(kind)]; }
    bool playing(PlayerKind kind) const { return playerPlaying[static_cast<int>(kind)]; }
};

// One thing a plan asks of a window, in the plan's order.
struct Step {
    enum Act {
        Show,
        Hide,
        Close,       // unloaded
        Stack,       // put at `where` in the stacking order (and shown)
        Activate,    // given the keyboard
        Move,        // to `at`, twips
        PlacePlayer, // sized and placed as `player` says
        FullScreen,  // its player shows full screen
        // The main window's own modes, with the faces of their buttons.
        AlwaysOnTopOn,
        AlwaysOnTopOff,
        CompactViewOn,
        CompactViewOff,
    };
    Window window;
    Act act;
    InsertAfter where = InsertAfter::NoTopmost;
    QPointF at = {};
    PlayerPlacement player = {};

    bool operator==(const Step &other) const;
};
using Plan = QList<Step>;

// Where the players go when they come back over the main window: kept
// above every other program only when the main window is.
InsertAfter playersAbove(const Situation &now);

// A play request for `kind`: the other player's window goes if it shows,
// the requested one shows over the video area.
Plan play(const Situation &now, PlayerKind kind);

// The players over the video area for the layout as it stands, the first
// given the keyboard (after a release of the skin, a size change); and the
// browser and the bar under the window.
Plan placePlayers(const Situation &now, bool focusFirst);
Plan placeBrowsers(const Situation &now);

// Always-on-top switched on and off.
Plan alwaysOnTopOn(const Situation &now);
Plan alwaysOnTopOff(const Situation &now);

// Before compact view changes either way: the players go to the bottom,
// the web overlay goes.
Plan leaveViewMode(const Situation &now);
// Compact view on (the window already laid out at scale 1 and cut to its
// strip): everything but the strip goes.
Plan compactViewOn(const Situation &now);
// Compact view off (the window at its restored height): the bar and the
// panel come back, and a player that plays.
Plan compactViewOff(const Situation &now);

// Full screen: always-on-top goes first (when it is on), then the player
// that shows takes the screen.
Plan fullScreen(const Situation &now);

// Minimised: nothing the main window carries stays on the screen alone.
Plan minimised(const Situation &now);
// Shown again after a size or state change: the compact bar stands under
// while the browser is not open, the panel beside. After a minimise the
// players that play come back too.
Plan shownAgain(const Situation &now, bool restoredFromMinimise);

// A click on the skin brought the main window forward: the players stay
// above it, unless always-on-top keeps them there already.
Plan skinClicked(const Situation &now);

// The windows that come up with the main window when the desktop
// activates it, in that order (the players over it last). The panel is not
// one of them: it has its own place in the stacking.
inline constexpr std::array<Window, 7> RaisedWithMain{Window::Browser,   Window::CompactBar,  Window::Jukebox,
                                                      Window::List,      Window::MediaPlayer, Window::AudioPlayer,
                                                      Window::WebOverlay};

} // namespace mivona::mainlayout
