#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace mivona {

// The X window that mpv draws into: one of our own inside the video widget.
// Qt remakes a widget's native window when a window's flags change, and
// destroys it with the window; mpv would then draw into a window that is
// gone (and stop, or break off with an X error). This window is not Qt's:
// it moves out of the widget's native window just before Qt destroys that,
// moves into the new one when Qt makes it, and goes only when mpv is done
// with it. It takes no input; pointer events fall through to the widget.
// Off X11 it is the widget's own native window. UI thread only.
class VideoSurface : public QObject {
    Q_OBJECT
public:
    // Where the window goes among the others in the widget: on top, or
    // under them, where it stays out of sight until those above it go.
    enum class Stacking {
        Top,
        Bottom
    };

    explicit VideoSurface(QWidget *host, Stacking stacking = Stacking::Top);
    ~VideoSurface() override;

    // The window id to give mpv.
    quint64 id() const { return m_window ? m_window : m_fallback; }
    // Out of the widget for good, unmapped: its player is being torn down.
    void detach();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchHostWindow();
    void moveInto(quint32 parent);
    void moveOut();
    void resizeToHost();

    QPointer<QWidget> m_host;
    QPointer<QObject> m_hostWindow;
    void *m_connection = nullptr; // xcb_connection_t, Qt's own
    quint32 m_root = 0;
    quint32 m_window = 0;
    quint64 m_fallback = 0;
    quint32 m_parent = 0;
    bool m_detached = false;
};

} // namespace mivona
