#include "components/DeferredBrowser.h"

#include "platform/Platform.h"

#include <QApplication>
#include <QPalette>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace mivona {

namespace {

bool opensInNewWindow(const QString &flags, const QString &targetFrameName)
{
    return flags == QLatin1String("navOpenInNewWindow")
        || targetFrameName.compare(QLatin1String("_BLANK"), Qt::CaseInsensitive) == 0;
}

// A window of the program is shown but has not painted yet: mapped by the
// window manager moments from now. A minimised window paints nothing until
// it is restored, and is not waited for.
//
// Only where the views draw in software (as the program has them unless
// told otherwise): a view that draws through the graphics stack, made in a
// window already on the screen, makes Qt create that window anew.
bool windowsGoingUp()
{
    if (qEnvironmentVariable("QT_QUICK_BACKEND") != QLatin1String("software"))
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *w) {
        return w->isVisible() && !w->isMinimized() && (!w->windowHandle() || !w->windowHandle()->isExposed());
    });
}

} // namespace

DeferredBrowser::DeferredBrowser(QWidget *window, ShellService *shell, Maker make)
    : WebBrowserControl(window), m_window(window), m_shell(shell), m_make(std::move(make)), m_stand(new QWidget(window))
{
}

QWidget *DeferredBrowser::widget() const { return m_view ? m_view->widget() : m_stand.data(); }

WebBrowserControl *DeferredBrowser::view()
{
    if (m_view || !m_make)
        return m_view;
    m_view = m_make(m_window);
    if (!m_view)
        return nullptr;
    if (QWidget *w = m_view->widget()) {
        if (m_stand) {
            w->setGeometry(m_stand->geometry());
            w->setVisible(!m_stand->isHidden());
        }
    }
    if (m_backColor.isValid())
        m_view->setBackColor(m_backColor);
    delete m_stand.data();
    connect(m_view, &WebBrowserControl::NavigateComplete2, this, &WebBrowserControl::NavigateComplete2);
    connect(m_view, &ControlBase::fullScreenRequested, this, &ControlBase::fullScreenRequested);
    return m_view;
}

void DeferredBrowser::Navigate(const QString &url, const QString &flags, const QString &targetFrameName)
{
    if (opensInNewWindow(flags, targetFrameName)) {
        if (m_shell)
            m_shell->open(url);
        return;
    }
    if (!m_view && m_make && (m_paintWait || windowsGoingUp())) {
        navigateWhenPainted(url);
        return;
    }
    if (WebBrowserControl *v = view())
        v->Navigate(url, flags, targetFrameName);
}

void DeferredBrowser::navigateWhenPainted(const QString &url)
{
    // The last page asked for is the one shown.
    m_pendingUrl = url;
    if (m_paintWait)
        return;
    m_paintWait = new QTimer(this);
    m_paintWait->setInterval(10);
    m_paintWaited.start();
    connect(m_paintWait, &QTimer::timeout, this, [this] {
        if (windowsGoingUp() && m_paintWaited.elapsed() < MaxPaintWaitMs)
            return;
        m_paintWait->deleteLater();
        m_paintWait = nullptr;
        if (WebBrowserControl *v = view())
            v->Navigate(std::exchange(m_pendingUrl, QString()));
    });
    m_paintWait->start();
}

void DeferredBrowser::documentText(std::function<void(const QString &)> done)
{
    if (m_view)
        m_view->documentText(std::move(done));
    else
        done(QString());
}

QString DeferredBrowser::NavigationInitiator() const { return m_view ? m_view->NavigationInitiator() : QString(); }

void DeferredBrowser::setBackColor(const QColor &color)
{
    m_backColor = color;
    if (m_view) {
        m_view->setBackColor(color);
    } else if (m_stand) {
        QPalette palette = m_stand->palette();
        palette.setColor(QPalette::Window, color);
        m_stand->setPalette(palette);
        m_stand->setAutoFillBackground(true);
    }
}

QString DeferredBrowser::LocationURL() const { return m_view ? m_view->LocationURL() : QString(); }

} // namespace mivona
