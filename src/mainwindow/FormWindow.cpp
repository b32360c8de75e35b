#include "mainwindow/FormWindow.h"

#include "mainwindow/Geometry.h"
#include "mainwindow/WindowOrder.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMoveEvent>
#include <QShowEvent>
#include <QIcon>
#include <QScreen>

#include <algorithm>

namespace mivona {

using geometry::twipsToPixels;

namespace {

const QElapsedTimer &clock()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started;
}

} // namespace

FormWindow::FormWindow(Forms &forms, Form id)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_forms(forms), m_id(id)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The program's icon on every window (the task bar, the window list).
    setWindowIcon(QIcon(QStringLiteral(":/skins/mivona-icon.svg")));
    // The buttons are known by their tooltips, and the program's windows
    // stand side by side: each shows its tooltips under the pointer, not
    // only the one that has the keyboard.
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

FormWindow::~FormWindow() = default;

Context &FormWindow::context() const { return m_forms.context(); }

void FormWindow::setLeft(double twips) { Move(twips, m_top); }

void FormWindow::setTop(double twips) { Move(m_left, twips); }

void FormWindow::setWidth(double twips) { Move(m_left, m_top, twips, m_height); }

void FormWindow::setHeight(double twips) { Move(m_left, m_top, m_width, twips); }

void FormWindow::Move(double left, double top) { Move(left, top, m_width, m_height); }

void FormWindow::Move(double left, double top, double width, double height)
{
    const bool resized = width != m_width || height != m_height;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    applyGeometry();
    if (resized)
        Form_Resize();
}

void FormWindow::applyGeometry()
{
    if (!followsOwnGeometry())
        return;
    expectPosition(QPoint(twipsToPixels(m_left), twipsToPixels(m_top)));
    setGeometry(twipsToPixels(m_left), twipsToPixels(m_top), std::max(0, twipsToPixels(m_width)),
                std::max(0, twipsToPixels(m_height)));
}

void FormWindow::expectPosition(QPoint p)
{
    const qint64 now = clock().elapsed();
    if (!m_askedPositions.isEmpty() && m_askedPositions.last().at == p) {
        m_askedPositions.last().since = now;
        return;
    }
    // Only a window manager that never answers leaves them piling up.
    if (m_askedPositions.size() >= 64)
        m_askedPositions.removeFirst();
    m_askedPositions.append({p, now});
}

void FormWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Only what the window system reports, looked at once the events that
    // came with it have been handled.
    if (!event->spontaneous() || m_checkingPlace)
        return;
    m_checkingPlace = true;
    QMetaObject::invokeMethod(this, &FormWindow::checkPlace, Qt::QueuedConnection);
}

void FormWindow::checkPlace()
{
    m_checkingPlace = false;
    // Full screen, minimised or hidden the window stands where its state
    // puts it, not at its place.
    if (m_videoFullScreen || isMinimized() || !isVisible())
        return;
    // The X server's word, not the notification's: a notification can be
    // late, or carry a place relative to the manager's frame.
    const QPoint at = placeOnTheScreen(this).value_or(geometry().topLeft());
    if (at == QPoint(twipsToPixels(m_left), twipsToPixels(m_top))) {
        m_askedPositions.clear();
        return;
    }
    // A window manager carries a move out at once; what is older than a
    // few seconds it has done, or never will.
    const qint64 now = clock().elapsed();
    m_askedPositions.removeIf([now](const Asked &a) { return now - a.since > 3000; });
    const auto asked =
        std::find_if(m_askedPositions.begin(), m_askedPositions.end(), [at](const Asked &a) { return a.at == at; });
    if (asked != m_askedPositions.end()) {
        m_askedPositions.erase(m_askedPositions.begin(), asked + 1); // a move of ours, not yet carried out
        return;
    }
    // Moved by the desktop itself: that is the window's place now.
    m_askedPositions.clear();
    m_left = at.x() * geometry::TwipsPerPixel;
    m_top = at.y() * geometry::TwipsPerPixel;
    movedByDesktop();
}

bool FormWindow::followsOwnGeometry() const { return !m_videoFullScreen; }

void FormWindow::showVideoFullScreen(QWidget *video, bool on)
{
    if (!video || on == m_videoFullScreen)
        return;
    m_videoFullScreen = on;
    if (on) {
        m_fullScreenVideo = video;
        m_normalVideoGeometry = video->geometry();
        m_placeBeforeFullScreen = geometry().topLeft();
        video->installEventFilter(this);
        // The screen's geometry first: without a window manager the
        // full-screen state alone moves nothing, and set afterwards it
        // would cancel the state a manager acts on.
        if (QScreen *s = screen())
            setGeometry(s->geometry());
        showFullScreen();
        video->setGeometry(rect());
        raise();
        activateWindow();
        video->setFocus();
        return;
    }
    video->removeEventFilter(this);
    // The window manager puts the window back where full screen began,
    // before it hears of the window's place now.
    expectPosition(m_placeBeforeFullScreen);
    showNormal();
    applyGeometry();
    video->setGeometry(m_normalVideoGeometry);
    m_fullScreenVideo = nullptr;
}

bool FormWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The layout sizes the video (a new scale) while it is full screen: that
    // is its size on return, and the screen stays filled until then.
    if (m_videoFullScreen && watched == m_fullScreenVideo
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        QWidget *video = m_fullScreenVideo;
        if (video->geometry() != rect()) {
            m_normalVideoGeometry = video->geometry();
            video->setGeometry(rect());
            return true; // the video has had the event of its real size
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_videoFullScreen && m_fullScreenVideo)
        m_fullScreenVideo->setGeometry(rect());
}

void FormWindow::Unload() { m_forms.unload(m_id); }

void FormWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // Restored, by us or by the desktop (a task bar activates the
        // window): the window's next mapping, after a hide and show, must
        // not iconify it again.
        if (!isMinimized())
            clearIconicStartState(this);
        Form_Resize();
    }
}

bool FormWindow::isInTaskBar() const
{
    switch (m_id) {
    case Form::frmspl:
    case Form::frmLoding:
    case Form::frmLogin:
    case Form::frmMain1:
        return true;
    default:
        return false;
    }
}

void FormWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Mapped anew: the window manager has forgotten what it was told of the
    // window. The show event comes before the window is mapped, and the
    // manager only hears the requests once it manages the window again.
    if (!event->spontaneous())
        tellTheWindowManagerLater();
}

bool FormWindow::event(QEvent *event)
{
    // Qt made the window's native window anew (a view that draws through
    // the graphics stack came into a window already on the screen): a new
    // window to the manager, which knows nothing of the old one.
    if (event->type() == QEvent::WinIdChange && isVisible())
        tellTheWindowManagerLater();
    return QWidget::event(event);
}

void FormWindow::tellTheWindowManagerLater()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible())
                tellTheWindowManager();
        },
        Qt::QueuedConnection);
}

void FormWindow::tellTheWindowManager()
{
    if (!isInTaskBar())
        keepOffTheTaskBar(this);
    if (m_keptOnTop)
        applyKeptOnTop(this);
}

void FormWindow::closeEvent(QCloseEvent *event)
{
    // Closed by the desktop (the task bar, a window-manager key): the same
    // as unloading it.
    event->accept();
    if (m_forms.isLoaded(m_id) && m_forms.window(m_id) == this)
        m_forms.unload(m_id);
}

} // namespace mivona
