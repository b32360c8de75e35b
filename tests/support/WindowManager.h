#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

struct xcb_connection_t;
class QWidget;

namespace mivona::test {

// A window manager on the current X display for the lifetime of the object,
// so that stacking, always-on-top, full screen and minimise are real.
//
// Starts openbox and waits until it manages windows; stops it again at the
// end. Where the display has a window manager already (a desktop), that one
// is used and nothing is started: two window managers on one display fight
// over every window. The tests that need one therefore get an X server of
// their own (see tests/CMakeLists.txt), so that they never share a display
// with another test's window manager.
class WindowManager {
public:
    explicit WindowManager(int timeoutMs = 10000);
    ~WindowManager(); // stops the window manager it started
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    // Whether a window manager manages the display, and which one ("Openbox").
    bool isRunning() const { return !managerName().isEmpty(); }
    bool startedHere() const { return process_ != nullptr; }
    // Why it is not running, for a failure message.
    QString problem() const { return problem_; }

    // What the window manager announces on the root window
    // (_NET_SUPPORTING_WM_CHECK and its window's _NET_WM_NAME); "" when no
    // window manager runs.
    static QString managerName();

    // The window manager's view of a top-level window, read with xprop.
    // The atoms in its _NET_WM_STATE ("_NET_WM_STATE_ABOVE", ...).
    static QStringList netWmState(quint64 window);
    // _NET_CLIENT_LIST_STACKING: the managed windows, bottom first.
    static QList<quint64> stacking();
    // WM_STATE, as the window manager keeps it.
    enum State {
        Withdrawn = 0,
        Normal = 1,
        Iconic = 3
    };
    static State wmState(quint64 window); // Withdrawn also when unknown
    // Where the X server shows the window: its position on the screen and
    // its size (xwininfo); empty when it is not known.
    static QRect onScreen(quint64 window);
    // The window's WM_WINDOW_ROLE, or its WM_NAME when it has no role.
    static QString role(quint64 window);

    // A window as the X server has it.
    struct WindowFacts {
        quint64 id = 0;
        bool mapped = false;
        // Made through the window manager's own connection to the X server:
        // its frames around the windows it manages, its menus and the like.
        bool ofTheManager = false;
        QString role;    // WM_WINDOW_ROLE; "" when it has none
        QString name;    // _NET_WM_NAME, else WM_NAME
        QString wmClass; // WM_CLASS, instance and class split by a space
    };
    // The windows that stand directly on the root window (top-level windows,
    // and the frames a window manager puts around them), bottom first.
    static QList<WindowFacts> topLevelWindows();
    // The windows the window manager manages (_NET_CLIENT_LIST).
    static QList<WindowFacts> managedWindows();

    // Sends the window _NET_WM_PING as a window manager does and waits up to
    // `timeoutMs` for its answer on the root window. A program whose UI
    // thread is blocked does not answer, and a desktop then marks its
    // windows as not responding. Safe on any thread: it uses an X
    // connection of its own.
    static bool answersPing(quint64 window, int timeoutMs = 3000);
    // What the screen shows in `area`, read from the X server (any thread);
    // a null image when it cannot be read.
    static QImage grabScreen(const QRect &area);

private:
    std::unique_ptr<QProcess> process_;
    QString problem_;
};

// A window of one colour over `area` of the screen, above the others and
// outside the window manager's care, for as long as the object lives, on an
// X connection of its own (any thread). The windows under it are not kept
// by the X server meanwhile: once it goes, they must paint again.
class CoveringWindow {
public:
    CoveringWindow(const QRect &area, QRgb colour);
    ~CoveringWindow(); // takes it away and waits until the X server did
    CoveringWindow(const CoveringWindow &) = delete;
    CoveringWindow &operator=(const CoveringWindow &) = delete;

    bool ok() const { return m_window != 0; }

private:
    xcb_connection_t *m_connection = nullptr;
    quint32 m_window = 0;
};

// Runs an X tool (xprop, xdotool) to its end and gives its standard output;
// an empty result when it fails.
QByteArray runXTool(const QString &program, const QStringList &arguments, int timeoutMs = 5000);

// Input through the X server, as the member's pointer and keyboard give it:
// runs xdotool with `arguments`; true when it worked. Safe on any thread. A
// command list that ends in "getmouselocation" asks the X server a question
// after the input, so that by its end the X server has sent the input on.
bool xdotool(const QStringList &arguments);

// The pointer to a point of the screen, through the X server (xdotool).
bool pointerTo(QPoint global);

// The window that has the keyboard, as xdotool getactivewindow names it;
// 0 when none has.
quint64 activeWindow();

// The X window that stands for `w` now. (When Qt makes a window's native
// window anew, QWidget::winId() can still name the old one.)
quint64 xid(const QWidget *w);

// Where point `p` of widget `w` is on the screen, as the X server has its
// window (Qt's idea of where a window stands can lag behind after the
// window manager maps it anew).
QPoint onTheScreen(const QWidget *w, QPoint p);

// Lets the X server, the window manager and the program catch up, the
// event loop running meanwhile.
void settle(int ms = 150);

// A picture, not one flat colour (nor a dark video area with the logo or a
// caption): the generated clips are colourful.
bool isPicture(const QImage &shot);

} // namespace mivona::test
