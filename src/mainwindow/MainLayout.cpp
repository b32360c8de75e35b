#include "mainwindow/MainLayout.h"

namespace mivona::mainlayout {
namespace {

PlayerKind otherThan(PlayerKind kind) { return kind == PlayerKind::Media ? PlayerKind::RealAudio : PlayerKind::Media; }

Step act(Window window, Step::Act what) { return Step{window, what}; }
Step stack(Window window, InsertAfter where) { return Step{window, Step::Stack, where}; }
Step moveTo(Window window, QPointF at) { return Step{window, Step::Move, InsertAfter::NoTopmost, at}; }

// Each player window that shows, in the players' order.
template <typename F>
void forShownPlayers(const Situation &now, F f)
{
    for (PlayerKind kind : PlayerKinds) {
        if (now.shown(kind))
            f(playerWindow(kind), kind);
    }
}

} // namespace

QRectF scaled(const QRectF &rect, float s)
{
    return QRectF(static_cast<float>(rect.x()) * s, static_cast<float>(rect.y()) * s,
                  static_cast<float>(rect.width()) * s, static_cast<float>(rect.height()) * s);
}

QSizeF scaled(QSizeF size, float s)
{
    return QSizeF(static_cast<float>(size.width()) * s, static_cast<float>(size.height()) * s);
}

PlayerPlacement playerPlacement(double mainLeft, double mainTop, float s)
{
    return PlayerPlacement{
        static_cast<float>(mainLeft) + static_cast<float>(VideoAreaCorner.x()) * s,
        static_cast<float>(mainTop) + static_cast<float>(VideoAreaCorner.y()) * s,
        4410.0f * s,
        3330.0f * s,
        295.0f * s,
        223.0f * s,
    };
}

QPointF centredUnder(const QRectF &main, double width, double top)
{
    return {main.left() + main.width() / 2 - width / 2, main.top() + top};
}

// The tops in single precision, as the layout computes them.
QPointF browserPlace(const QRectF &main, double width, float s)
{
    return centredUnder(main, width, static_cast<float>(BrowserTop) * s);
}

QPointF compactBarPlace(const QRectF &main, double width, float s)
{
    return centredUnder(main, width, static_cast<float>(CompactBarTop) * s);
}

QPointF compactBarUnderWindow(const QRectF &main, double width)
{
    return centredUnder(main, width, main.height() - 20);
}

QPointF panelAtStart(const QRectF &main) { return {main.left() + main.width() + 300, main.top() - 500}; }

QPointF panelAfterResize(const QRectF &main) { return {main.left() + main.width() + 200, main.top() - 200}; }

QPointF webOverlayPlace(const QRectF &main) { return {main.left() + 200, main.top() + 280}; }

Window playerWindow(PlayerKind kind) { return kind == PlayerKind::Media ? Window::MediaPlayer : Window::AudioPlayer; }

bool Step::operator==(const Step &o) const
{
    return window == o.window && act == o.act && where == o.where && at == o.at && player.left == o.player.left
        && player.top == o.player.top && player.width == o.player.width && player.height == o.player.height
        && player.controlWidth == o.player.controlWidth && player.controlHeight == o.player.controlHeight;
}

InsertAfter playersAbove(const Situation &now)
{
    return now.alwaysOnTop ? InsertAfter::Topmost : InsertAfter::NoTopmost;
}

Plan play(const Situation &now, PlayerKind kind)
{
    Plan plan;
    if (now.shown(otherThan(kind)))
        plan.append(act(playerWindow(otherThan(kind)), Step::Close));
    plan.append(act(playerWindow(kind), Step::Show));
    Step place = act(playerWindow(kind), Step::PlacePlayer);
    place.player = playerPlacement(now.main.left(), now.main.top(), now.scale);
    plan.append(place);
    return plan;
}

Plan placePlayers(const Situation &now, bool focusFirst)
{
    Plan plan;
    forShownPlayers(now, [&](Window window, PlayerKind) {
        if (focusFirst)
            plan.append(act(window, Step::Activate));
        Step place = act(window, Step::PlacePlayer);
        place.player = playerPlacement(now.main.left(), now.main.top(), now.scale);
        plan.append(place);
    });
    return plan;
}

Plan placeBrowsers(const Situation &now)
{
    Plan plan;
    if (now.browserShown)
        plan.append(moveTo(Window::Browser, browserPlace(now.main, now.browserWidth, now.scale)));
    if (now.compactBarShown)
        plan.append(moveTo(Window::CompactBar, compactBarPlace(now.main, now.compactBarWidth, now.scale)));
    return plan;
}

Plan alwaysOnTopOn(const Situation &now)
{
    Plan plan{stack(Window::Main, InsertAfter::Topmost)};
    // The browser does not stay open over other programs: the bar stands
    // in for it, just under the window.
    if (now.browserShown) {
        plan.append(act(Window::Browser, Step::Close));
        plan.append(act(Window::CompactBar, Step::Hide));
        plan.append(moveTo(Window::CompactBar, compactBarUnderWindow(now.main, now.compactBarWidth)));
    }
    plan.append(stack(Window::CompactBar, InsertAfter::Topmost));
    forShownPlayers(now, [&](Window window, PlayerKind) { plan.append(stack(window, InsertAfter::Topmost)); });
    plan.append(act(Window::Main, Step::AlwaysOnTopOn));
    return plan;
}

Plan alwaysOnTopOff(const Situation &now)
{
    Plan plan;
    forShownPlayers(now, [&](Window window, PlayerKind) {
        plan.append(stack(window, InsertAfter::Bottom));
        plan.append(act(Window::Main, Step::Activate));
    });
    plan.append(stack(Window::Main, InsertAfter::Bottom));
    if (now.compactBarShown)
        plan.append(stack(Window::CompactBar, InsertAfter::Bottom));
    plan.append(act(Window::Main, Step::AlwaysOnTopOff));
    return plan;
}

Plan leaveViewMode(const Situation &now)
{
    Plan plan;
    forShownPlayers(now, [&](Window window, PlayerKind) { plan.append(stack(window, InsertAfter::Bottom)); });
    plan.append(act(Window::WebOverlay, Step::Close));
    return plan;
}

Plan compactViewOn(const Situation &now)
{
    Plan plan{act(Window::Main, Step::CompactViewOn), act(Window::Browser, Step::Close),
              act(Window::CompactBar, Step::Hide), act(Window::Panel, Step::Hide)};
    forShownPlayers(now, [&](Window window, PlayerKind) { plan.append(act(window, Step::Hide)); });
    return plan;
}

Plan compactViewOff(const Situation &now)
{
    // Compact view laid the window out at scale 1.
    Plan plan{act(Window::Main, Step::CompactViewOff),
              moveTo(Window::CompactBar, compactBarPlace(now.main, now.compactBarWidth, 1)),
              act(Window::CompactBar, Step::Show), act(Window::Panel, Step::Show)};
    for (PlayerKind kind : PlayerKinds) {
        if (now.playing(kind)) {
            plan.append(act(playerWindow(kind), Step::Show));
            plan.append(stack(playerWindow(kind), playersAbove(now)));
        }
    }
    return plan;
}

Plan fullScreen(const Situation &now)
{
    Plan plan;
    if (now.alwaysOnTop) {
        plan.append(stack(Window::Main, InsertAfter::Bottom));
        plan.append(act(Window::Main, Step::AlwaysOnTopOff));
        forShownPlayers(now, [&](Window window, PlayerKind) { plan.append(stack(window, InsertAfter::Bottom)); });
    }
    forShownPlayers(now, [&](Window window, PlayerKind) { plan.append(act(window, Step::FullScreen)); });
    return plan;
}

Plan minimised(const Situation &now)
{
    Plan plan{act(Window::Browser, Step::Close), act(Window::CompactBar, Step::Close), act(Window::Panel, Step::Close)};
    forShownPlayers(now, [&](Window window, PlayerKind) { plan.append(act(window, Step::Hide)); });
    plan.append(act(Window::WebOverlay, Step::Close));
    plan.append(act(Window::Jukebox, Step::Close));
    return plan;
}

Plan shownAgain(const Situation &now, bool restoredFromMinimise)
{
    Plan plan;
    if (!now.browserShown) {
        plan.append(act(Window::CompactBar, Step::Show));
        plan.append(moveTo(Window::CompactBar, compactBarPlace(now.main, now.compactBarWidth, now.scale)));
    }
    if (now.alwaysOnTop)
        plan.append(stack(Window::CompactBar, InsertAfter::Topmost));
    plan.append(moveTo(Window::Panel, panelAfterResize(now.main)));
    plan.append(act(Window::Panel, Step::Show));
    if (restoredFromMinimise) {
        // The players are stacked with the main window, so they are kept
        // above every other program only when it is.
        for (PlayerKind kind : PlayerKinds) {
            if (now.playing(kind))
                plan.append(stack(playerWindow(kind), playersAbove(now)));
        }
    }
    return plan;
}

Plan skinClicked(const Situation &now)
{
    Plan plan;
    if (now.alwaysOnTop)
        return plan;
    forShownPlayers(now, [&](Window window, PlayerKind) { plan.append(stack(window, InsertAfter::NoTopmost)); });
    return plan;
}

} // namespace mivona::mainlayout
