#include "mainwindow/WindowOrder.h"

#include "mainwindow/FormWindow.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mivona {
namespace {

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return a;
}

// The X window that stands for the window now, or 0 (no X server, or no
// native window yet).
xcb_window_t xWindow(const FormWindow *window)
{
    const QWindow *handle = window->windowHandle();
    return handle && handle->handle() ? static_cast<xcb_window_t>(handle->winId()) : 0;
}

// Asks the window manager to add or remove one state of the window
// (_NET_WM_STATE), as a client message: the property itself is Qt's, which
// writes it anew whenever it maps the window.
void askState(FormWindow *window, bool add, xcb_atom_t state)
{
    xcb_connection_t *c = x11Connection();
    const xcb_window_t w = xWindow(window);
    if (!c || !w || state == XCB_ATOM_NONE)
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    static const xcb_atom_t netWmState = atom(c, "_NET_WM_STATE");
    event.type = netWmState;
    event.data.data32[0] = add ? 1 : 0;
    event.data.data32[1] = state;
    event.data.data32[2] = 0;
    event.data.data32[3] = 1; // from a normal application
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}

} // namespace

bool isTopmost(const FormWindow *window) { return window->isKeptOnTop(); }

void applyKeptOnTop(FormWindow *window)
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return;
    // Asked of the window manager, not through the window's flags: Qt makes
    // the native window anew when the stays-on-top flag changes, and the new
    // one would lose what was drawn or embedded in it. Atoms stay the same
    // for as long as the display connection does.
    static const xcb_atom_t above = atom(c, "_NET_WM_STATE_ABOVE");
    askState(window, window->isKeptOnTop(), above);
}

void stackWithOwner(FormWindow *window, const FormWindow *owner)
{
    xcb_connection_t *c = x11Connection();
    const xcb_window_t w = xWindow(window);
    const xcb_window_t o = owner ? xWindow(owner) : 0;
    if (!c || !w || !o || w == o)
        return;
    // Written here rather than through Qt's transient parent, which Qt
    // tells the manager only for dialogs and tool windows.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &o);
    xcb_flush(c);
}

void keepOffTheTaskBar(FormWindow *window)
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return;
    static const xcb_atom_t skipTaskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    static const xcb_atom_t skipPager = atom(c, "_NET_WM_STATE_SKIP_PAGER");
    askState(window, true, skipTaskbar);
    askState(window, true, skipPager);
}

std::optional<QPoint> placeOnTheScreen(const FormWindow *window)
{
    xcb_connection_t *c = x11Connection();
    const xcb_window_t w = xWindow(window);
    if (!c || !w)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t *reply =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    if (!reply)
        return std::nullopt;
    const QPoint at(reply->dst_x, reply->dst_y);
    free(reply);
    return at;
}

void clearIconicStartState(FormWindow *window)
{
    xcb_connection_t *c = x11Connection();
    const xcb_window_t w = xWindow(window);
    if (!c || !w)
        return;
    // WM_HINTS: flags, input, initial_state, ... (ICCCM 4.1.2.4).
    constexpr uint32_t StateHint = 1u << 1;
    constexpr uint32_t NormalState = 1;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr);
    if (!reply)
        return;
    uint32_t hints[9] = {};
    if (reply->format == 32) {
        const int n = std::min(9, xcb_get_property_value_length(reply) / 4);
        std::memcpy(hints, xcb_get_property_value(reply), static_cast<size_t>(n) * 4);
    }
    free(reply);
    if ((hints[0] & StateHint) && hints[2] == NormalState)
        return;
    hints[0] |= StateHint;
    hints[2] = NormalState;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    xcb_flush(c);
}

void SetWindowPos(FormWindow *window, InsertAfter where)
{
    if (!window)
        return;
    window->Move(window->Left(), window->Top(), window->Width(), window->Height());
    window->setKeptOnTop(where == InsertAfter::Topmost);
    window->show();
    applyKeptOnTop(window);
    if (where == InsertAfter::Bottom)
        window->lower();
    else
        window->raise();
}

} // namespace mivona
