#pragma once

#include <QPoint>

#include <optional>

namespace mivona {

class FormWindow;

// Where SetWindowPos puts a window in the stacking order.
enum class InsertAfter {
    Topmost,   // above every window that is not topmost, and it stays there
    Bottom,    // below every other window; no longer topmost
    NoTopmost, // no longer topmost, and above the other normal windows
};

// Puts `window` at its own twips rectangle (divided by 15, rounded), in
// the given place of the stacking order, and shows it.
void SetWindowPos(FormWindow *window, InsertAfter where);

// Whether the window is kept above the normal ones.
bool isTopmost(const FormWindow *window);

// Tells the window manager whether the window is kept above the normal
// ones, as the window says (FormWindow::isKeptOnTop). Each new mapping of
// the window needs it again: the manager forgets it when the window is
// withdrawn.
void applyKeptOnTop(FormWindow *window);

// Tells the window manager that `window` belongs to `owner` (ICCCM's
// WM_TRANSIENT_FOR): it keeps the window above its owner, raises it with
// its owner, and stacks it above no other program's windows for that.
// A null owner, or one with no native window yet, leaves it as it is.
void stackWithOwner(FormWindow *window, const FormWindow *owner);

// Asks the window manager to leave the window out of the task bar and the
// pager. Each new mapping needs it again.
void keepOffTheTaskBar(FormWindow *window);

// Where the X server has the window's top-left corner on the screen now;
// nothing without an X server or a native window.
std::optional<QPoint> placeOnTheScreen(const FormWindow *window);

// Sets the window's initial state (WM_HINTS) back to normal, so that the
// next mapping of a window restored from minimised does not iconify it.
void clearIconicStartState(FormWindow *window);

} // namespace mivona
