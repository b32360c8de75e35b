#include "mainwindow/FormWindow.h"

#include "mainwindow/Geometry.h"
#include "mainwindow/WindowOrder.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QIcon>
#include <QScreen>

namespace mivona {

using geometry::twipsToPixels;

FormWindow::FormWindow(Forms &forms, Form id)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_forms(forms), m_id(id)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The program's icon on every window (the task bar, the window list).
    setWindowIcon(QIcon(QStringLiteral(":/skins/mivona-icon.svg")));
}

FormWindow::~FormWindow() = default;

Context &FormWindow::context() const
{
    return m_forms.context();
}

void FormWindow::setLeft(double twips)
{
    Move(twips, m_top);
}

void FormWindow::setTop(double twips)
{
    Move(m_left, twips);
}

void FormWindow::setWidth(double twips)
{
    Move(m_left, m_top, twips, m_height);
}

void FormWindow::setHeight(double twips)
{
    Move(m_left, m_top, m_width, twips);
}

void FormWindow::Move(double left, double top)
{
    Move(left, top, m_width, m_height);
}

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
    setGeometry(twipsToPixels(m_left), twipsToPixels(m_top), std::max(0, twipsToPixels(m_width)),
                std::max(0, twipsToPixels(m_height)));
}

bool FormWindow::followsOwnGeometry() const
{
    return !m_videoFullScreen;
}

void FormWindow::showVideoFullScreen(QWidget *video, bool on)
{
    if (!video || on == m_videoFullScreen)
        return;
    m_videoFullScreen = on;
    if (on) {
        m_fullScreenVideo = video;
        m_normalVideoGeometry = video->geometry();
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
    showNormal();
    applyGeometry();
    video->setGeometry(m_normalVideoGeometry);
    m_fullScreenVideo = nullptr;
}

void FormWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_videoFullScreen && m_fullScreenVideo)
        m_fullScreenVideo->setGeometry(rect());
}

void FormWindow::Unload()
{
    m_forms.unload(m_id);
}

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
    QMetaObject::invokeMethod(this, [this] {
        if (isVisible())
            tellTheWindowManager();
    }, Qt::QueuedConnection);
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
