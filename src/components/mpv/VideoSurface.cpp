#include "components/mpv/VideoSurface.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>

namespace mivona {
namespace {

xcb_connection_t *connectionOf(void *c) { return static_cast<xcb_connection_t *>(c); }

// The host's size on the X server: Qt's sizes are in device-independent
// pixels, the server's in the screen's own (twice as many at a scale of 2).
uint16_t devicePixels(int logical, const QWidget *host)
{
    return static_cast<uint16_t>(std::max(1L, std::lround(logical * host->devicePixelRatioF())));
}

} // namespace

VideoSurface::VideoSurface(QWidget *host, Stacking stacking) : QObject(nullptr), m_host(host)
{
    const quint32 parent = static_cast<quint32>(host->winId());
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c) {
        m_fallback = host->winId();
        return;
    }
    m_connection = c;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t black = xcb_setup_roots_iterator(xcb_get_setup(c)).data->black_pixel;
    m_window = xcb_generate_id(c);
    // A new stream draws its first frames while this window is still covered
    // (by the old player's picture, by the banner while it buffers), and
    // mpv's x11 output draws nothing again when it is uncovered: without a
    // backing store the member's first frame of the channel is the second
    // one, a frame later. With it the server keeps what was drawn (at about
    // a point of one core in the server for a full-screen picture; under a
    // compositing desktop every window is kept anyway).
    // Override-redirect: whenever it stands alone under the root, no window
    // manager takes it for a window of its own.
    const uint32_t values[] = {black, XCB_BACKING_STORE_WHEN_MAPPED, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, parent, 0, 0, devicePixels(host->width(), host),
                      devicePixels(host->height(), host), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_BACKING_STORE | XCB_CW_OVERRIDE_REDIRECT, values);
    m_parent = parent;
    if (stacking == Stacking::Bottom) {
        const uint32_t below[] = {XCB_STACK_MODE_BELOW};
        xcb_configure_window(c, m_window, XCB_CONFIG_WINDOW_STACK_MODE, below);
    }
    xcb_map_window(c, m_window);
    xcb_flush(c);
    host->installEventFilter(this);
    watchHostWindow();
}

VideoSurface::~VideoSurface()
{
    if (!m_window)
        return;
    xcb_destroy_window(connectionOf(m_connection), m_window);
    xcb_flush(connectionOf(m_connection));
}

void VideoSurface::detach()
{
    m_detached = true;
    if (m_host)
        m_host->removeEventFilter(this);
    if (m_hostWindow)
        m_hostWindow->removeEventFilter(this);
    moveOut();
}

void VideoSurface::watchHostWindow()
{
    QWindow *window = m_host ? m_host->windowHandle() : nullptr;
    if (window == m_hostWindow)
        return;
    if (m_hostWindow)
        m_hostWindow->removeEventFilter(this);
    m_hostWindow = window;
    if (window)
        window->installEventFilter(this);
}

void VideoSurface::moveInto(quint32 parent)
{
    if (!m_window || !parent || parent == m_parent)
        return;
    xcb_connection_t *c = connectionOf(m_connection);
    xcb_reparent_window(c, m_window, parent, 0, 0);
    m_parent = parent;
    resizeToHost();
    xcb_map_window(c, m_window);
    xcb_flush(c);
}

void VideoSurface::moveOut()
{
    if (!m_window || m_parent == m_root)
        return;
    xcb_connection_t *c = connectionOf(m_connection);
    xcb_unmap_window(c, m_window);
    xcb_reparent_window(c, m_window, m_root, 0, 0);
    m_parent = m_root;
    xcb_flush(c);
}

void VideoSurface::resizeToHost()
{
    if (!m_window || !m_host)
        return;
    const uint32_t size[] = {devicePixels(m_host->width(), m_host), devicePixels(m_host->height(), m_host)};
    xcb_configure_window(connectionOf(m_connection), m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    xcb_flush(connectionOf(m_connection));
}

bool VideoSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (m_detached)
        return false;
    if (watched == m_host) {
        switch (event->type()) {
        case QEvent::Resize:
            resizeToHost();
            break;
        case QEvent::WinIdChange:
            // Qt has made the widget's native window anew.
            watchHostWindow();
            if (m_host->internalWinId())
                moveInto(static_cast<quint32>(m_host->internalWinId()));
            break;
        default:
            break;
        }
    } else if (watched == m_hostWindow && event->type() == QEvent::PlatformSurface) {
        const auto *surface = static_cast<QPlatformSurfaceEvent *>(event);
        if (surface->surfaceEventType() == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            moveOut(); // before the X server takes it down with its parent
        else if (m_host && m_host->internalWinId())
            moveInto(static_cast<quint32>(m_host->internalWinId()));
    }
    return false;
}

} // namespace mivona
