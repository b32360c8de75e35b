#include "components/webengine/WebEngineBrowser.h"

#include "platform/Platform.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace mivona {
namespace {

// A page that never shows anything: it catches the address of a page that
// asked for a new window and hands it to the desktop's browser.
class NewWindowCatcher final : public QWebEnginePage {
public:
    NewWindowCatcher(QWebEngineProfile *profile, ShellService *shell, QObject *parent)
        : QWebEnginePage(profile, parent), m_shell(shell)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (m_shell && url.isValid() && !url.isEmpty())
            m_shell->open(url.toString());
        deleteLater();
        return false;
    }

private:
    ShellService *m_shell;
};

class BrowserPage final : public QWebEnginePage {
public:
    BrowserPage(ShellService *shell, QObject *parent) : QWebEnginePage(parent), m_shell(shell) {}

protected:
    QWebEnginePage *createWindow(WebWindowType) override
    {
        return new NewWindowCatcher(profile(), m_shell, this);
    }

private:
    ShellService *m_shell;
};

} // namespace

WebEngineBrowser::WebEngineBrowser(QWidget *window, ShellService *shell)
    : WebBrowserControl(window), m_view(new QWebEngineView(window)), m_shell(shell)
{
    m_view->setPage(new BrowserPage(shell, m_view));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    // Service pages open pop-ups from script; they go to the desktop's browser.
    m_view->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    connect(m_view->page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok)
            emit NavigateComplete2(m_view->url().toString());
    });
}

QWidget *WebEngineBrowser::widget() const
{
    return m_view;
}

void WebEngineBrowser::Navigate(const QString &url, const QString &flags, const QString &targetFrameName)
{
    if (flags == QLatin1String("navOpenInNewWindow")
        || targetFrameName.compare(QLatin1String("_BLANK"), Qt::CaseInsensitive) == 0) {
        if (m_shell)
            m_shell->open(url);
        return;
    }
    m_view->load(QUrl::fromUserInput(url));
}

void WebEngineBrowser::documentText(std::function<void(const QString &)> done)
{
    QPointer<WebEngineBrowser> self(this);
    m_view->page()->runJavaScript(
        QStringLiteral("document.documentElement ? document.documentElement.outerHTML : ''"),
        [self, done = std::move(done)](const QVariant &result) {
            if (self)
                done(result.toString());
        });
}

QString WebEngineBrowser::LocationURL() const
{
    return m_view->url().toString();
}

} // namespace mivona
