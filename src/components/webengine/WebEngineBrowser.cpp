#include "components/webengine/WebEngineBrowser.h"

#include "platform/Platform.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace mivona {
namespace {

// The page of a view. What a page may make the program do goes through here:
//
// - A new window the page asks for (window.open, a link with a target)
//   opens in the desktop's browser only as the answer to the member's own
//   click or key on the view, only for an http or https address, and only
//   one per action: the first window asked for after the action takes it,
//   whatever its address, and every other one is dropped. The engine must
//   also count the request as the member's (it did consume the page's user
//   activation), so script that runs later on its own gets nothing.
// - JavaScript dialogs and file pickers never open: alert is dropped,
//   confirm answers no, prompt answers nothing, leaving the page goes ahead,
//   and no file is chosen.
class BrowserPage final : public QWebEnginePage {
public:
    BrowserPage(ShellService *shell, QWebEngineView *view) : QWebEnginePage(view), m_shell(shell)
    {
        connect(this, &QWebEnginePage::newWindowRequested, this, &BrowserPage::newWindow);
        // The engine draws and takes input in child widgets of the view that
        // come and go with the render process; each one is watched. What the
        // program's hotkeys take never gets there.
        view->installEventFilter(this);
        for (QObject *child : view->children()) {
            if (child->isWidgetType())
                child->installEventFilter(this);
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded: {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType())
                child->installEventFilter(this);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            memberActed();
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (actsOnThePage(static_cast<QKeyEvent *>(event)))
                memberActed();
            break;
        default:
            break;
        }
        return QWebEnginePage::eventFilter(watched, event);
    }

    // The navigation that just completed, and who started it ("" for the
    // program or the member).
    void completed() { m_initiator = m_pendingInitiator; }
    const QString &initiator() const { return m_initiator; }

protected:
    // No page of the program's own: every new window comes to newWindow().
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

    // The program's own resources (its skins, its code) are no page's to
    // show, whatever a page links to. Who started each top-level
    // navigation is noted for the commands its page may carry.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (url.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0)
            return false;
        if (!isMainFrame)
            return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        switch (type) {
        case NavigationTypeTyped: // the program's own load
            m_pendingInitiator.clear();
            break;
        case NavigationTypeLinkClicked:
            // A link the member clicked just now; one a script clicked is
            // the page's.
            m_pendingInitiator = memberActedJustNow() ? QString() : this->url().toString();
            break;
        case NavigationTypeRedirect:
            // The server of the address asked for sends the view on.
            m_pendingInitiator = m_pendingUrl;
            break;
        default: // script, a form, back and forward, reload
            m_pendingInitiator = this->url().toString();
            break;
        }
        m_pendingUrl = url.toString();
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override { return {}; }

    void javaScriptAlert(const QUrl &, const QString &) override {}

    bool javaScriptConfirm(const QUrl &, const QString &message) override
    {
        // The engine asks about leaving a page that holds on to the member
        // ("beforeunload") through here too, with its own fixed question:
        // the page is left, as if it had not asked.
        return message == leavingQuestion();
    }

    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }

private:
    static QString leavingQuestion()
    {
        return QCoreApplication::translate(
            "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
    }

    void newWindow(QWebEngineNewWindowRequest &request)
    {
        // The request is never opened in a page of ours: the engine drops
        // the window it made for it.
        if (!request.isUserInitiated() || !memberActionStands())
            return;
        m_memberAction = false;
        const QUrl url = request.requestedUrl();
        const QString scheme = url.scheme();
        if (!url.isValid() || url.host().isEmpty()
            || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return;
        if (m_shell)
            m_shell->open(url.toString(QUrl::FullyEncoded));
    }

    // Which of the member's keys act on the page. The program's hotkeys are
    // taken before the view sees them, but not all of their keys: a
    // modifier's own press comes through (the page does nothing with it),
    // and so does the press of Space, whose release the window moves always
    // take. Space therefore counts when it is let go on the page (a button
    // under the focus is pressed then), and every other key, but for a
    // modifier, when it goes down; a key held down is one action, however
    // often it repeats.
    static bool actsOnThePage(const QKeyEvent *key)
    {
        if (key->isAutoRepeat())
            return false;
        switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return false;
        case Qt::Key_Space:
            return key->type() == QEvent::KeyRelease;
        default:
            return key->type() == QEvent::KeyPress;
        }
    }

    void memberActed()
    {
        m_memberAction = true;
        m_lastAction.start();
    }

    // The member's action opens a window for as long as the engine lets the
    // page act on it, and no longer: a click that opened nothing does not
    // lend itself to a later key that was not the page's.
    bool memberActionStands() const
    {
        constexpr qint64 EngineActivationMs = 5000;
        return m_memberAction && m_lastAction.isValid() && m_lastAction.elapsed() < EngineActivationMs;
    }

    bool memberActedJustNow() const { return m_lastAction.isValid() && m_lastAction.elapsed() < 1000; }

    ShellService *m_shell;
    // The member clicked or pressed a key on the view since the last new
    // window the page was given.
    bool m_memberAction = false;
    QElapsedTimer m_lastAction; // since the member's last click or key
    QString m_pendingUrl;       // of the top-level navigation under way
    QString m_pendingInitiator;
    QString m_initiator; // of the navigation completed last
};

// A page of the program's own, in Korean and in the skin's colours, small
// enough for the banner's view: what happened and what to do.
QString programPage(const QString &what, const QString &more)
{
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"ko\"><head><meta charset=\"utf-8\"><style>"
               "html,body{margin:0;height:100%;background:#0b1024;color:#c8d3f5;font-family:sans-serif;}"
               "body{display:flex;flex-direction:column;align-items:center;justify-content:center;text-align:center;}"
               "p{margin:2px 6px;font-size:12px;}p.more{color:#8fa0e0;font-size:10px;}"
               "</style></head><body><p>%1</p><p class=\"more\">%2</p></body></html>")
        .arg(what, more);
}

// Where a page could not be loaded, instead of the engine's English error
// page.
QString unreachablePage()
{
    return programPage(QStringLiteral("서비스에 연결할 수 없습니다"),
                       QStringLiteral("인터넷 연결을 확인하고 잠시 후 다시 시도해 주십시오."));
}

// Where a page was stopped for the memory it took.
QString oversizedPage()
{
    return programPage(QStringLiteral("페이지가 너무 커서 멈추었습니다"),
                       QStringLiteral("다른 메뉴를 누르거나 잠시 후 다시 시도해 주십시오."));
}

// Where the program's own pages stand: no navigation of the member's or of
// the service's, so it completes none.
const QUrl &programPageUrl()
{
    static const QUrl url(QStringLiteral("about:blank"));
    return url;
}

// The render processes of the views, looked at once a second. The views of
// one site share a process, and a page that never ends (or script that
// keeps allocating) grows it without bound, also after the view has gone on
// elsewhere. A process past the bound is ended, which is the only way to
// give its memory back: its views that were loading (or, when none was,
// all of them) show the program's own page, the others load their page
// again in a new process.
class RendererWatch final : public QObject {
public:
    static RendererWatch &instance()
    {
        static RendererWatch *watch = new RendererWatch(QCoreApplication::instance());
        return *watch;
    }

    qint64 bound = qint64(1) << 30;

    void add(QWebEngineView *view)
    {
        auto watched = std::make_shared<Watched>();
        watched->view = view;
        m_views.append(watched);
        QWebEnginePage *page = view->page();
        connect(page, &QWebEnginePage::loadStarted, view, [watched] { watched->loading = true; });
        connect(page, &QWebEnginePage::loadFinished, view, [watched] { watched->loading = false; });
        connect(page, &QWebEnginePage::renderProcessTerminated, view, [watched] { ended(*watched); });
        if (!m_timer.isActive())
            m_timer.start();
    }

private:
    struct Watched {
        QPointer<QWebEngineView> view;
        bool loading = false;
        enum {
            Running,
            EndedForItsSize,
            EndedWithANeighbour
        } state = Running;
    };

    explicit RendererWatch(QObject *parent) : QObject(parent)
    {
        m_timer.setInterval(1000);
        connect(&m_timer, &QTimer::timeout, this, &RendererWatch::check);
    }

    void check()
    {
        m_views.removeIf([](const std::shared_ptr<Watched> &w) { return !w->view; });
        if (m_views.isEmpty()) {
            m_timer.stop();
            return;
        }
        QHash<qint64, QList<Watched *>> byProcess;
        for (const std::shared_ptr<Watched> &w : std::as_const(m_views)) {
            const qint64 pid = w->view->page()->renderProcessPid();
            if (pid > 0 && w->state == Watched::Running)
                byProcess[pid].append(w.get());
        }
        for (auto it = byProcess.cbegin(); it != byProcess.cend(); ++it) {
            if (residentBytes(it.key()) <= bound)
                continue;
            qWarning("mivona: a web page's process took more than %lld MiB and was ended",
                     static_cast<long long>(bound >> 20));
            const bool anyLoading =
                std::any_of(it.value().cbegin(), it.value().cend(), [](const Watched *w) { return w->loading; });
            for (Watched *w : it.value())
                w->state = !anyLoading || w->loading ? Watched::EndedForItsSize : Watched::EndedWithANeighbour;
            ::kill(static_cast<pid_t>(it.key()), SIGKILL);
        }
    }

    static void ended(Watched &w)
    {
        const auto state = w.state;
        w.state = Watched::Running;
        w.loading = false;
        if (!w.view)
            return;
        if (state == Watched::EndedForItsSize)
            w.view->setHtml(oversizedPage(), programPageUrl());
        else if (state == Watched::EndedWithANeighbour)
            w.view->reload();
    }

    static qint64 residentBytes(qint64 pid)
    {
        QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = statm.readLine().split(' ');
        return fields.size() > 1 ? fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
    }

    QList<std::shared_ptr<Watched>> m_views;
    QTimer m_timer;
};

} // namespace

void WebEngineBrowser::setRendererMemoryBound(qint64 bytes) { RendererWatch::instance().bound = bytes; }

WebEngineBrowser::WebEngineBrowser(QWidget *window, ShellService *shell)
    : WebBrowserControl(window), m_view(new QWebEngineView(window)), m_shell(shell)
{
    m_view->setPage(new BrowserPage(shell, m_view));
    RendererWatch::instance().add(m_view);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    // Script alone opens no window (the engine refuses it without the
    // member's action), and addresses of schemes the engine does not know
    // are not handed to the desktop behind the shell service's back.
    m_view->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    m_view->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    // A page that does not come shows the program's own page, not the
    // engine's.
    m_view->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(m_view->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        // A host that cannot be reached (refused, unknown, no answer, a bad
        // certificate), not a load that was stopped or replaced.
        // An HTTP status comes with the server's own page.
        const auto domain = info.errorDomain();
        const bool unreachable =
            domain != QWebEngineLoadingInfo::NoErrorDomain && domain != QWebEngineLoadingInfo::HttpStatusCodeDomain;
        constexpr int Aborted = -3; // the engine's own "aborted"
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && unreachable && info.errorCode() != Aborted)
            m_view->setHtml(unreachablePage(), programPageUrl());
    });
    // A navigation completes when its document is there (parsed, its
    // scripts run), not when the last of its pictures and frames has come:
    // a page's commands must not wait for a slow picture, nor for one that
    // never ends. The engine tells only the end of the whole load, so the
    // document is asked while a load is under way.
    m_readyPoll.setSingleShot(true);
    m_readyPoll.setInterval(ReadyPollMs);
    connect(&m_readyPoll, &QTimer::timeout, this, [this] { askWhetherReady(false); });
    connect(m_view->page(), &QWebEnginePage::loadStarted, this, [this] {
        ++m_load;
        m_loading = true;
        // A question a page never answered (its process hung or ended)
        // holds up no later page.
        if (!m_asking || m_askedAt.elapsed() > StaleAskMs)
            m_readyPoll.start();
    });
    connect(m_view->page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_loading = false;
        m_readyPoll.stop();
        if (ok)
            askWhetherReady(true);
    });
}

void WebEngineBrowser::askWhetherReady(bool loadEnded)
{
    // Each document says so once: the mark lives in the program's own
    // script world, which the page's scripts neither see nor can set, and
    // goes with the document.
    static const QString ask =
        QStringLiteral("(function () {"
                       "  if (document.readyState === 'loading' || window.mivonaDocumentSeen) return '';"
                       "  window.mivonaDocumentSeen = true;"
                       "  return String(location.href);"
                       "})()");
    m_asking = true;
    m_askedAt.start();
    const quint64 load = m_load;
    QPointer<WebEngineBrowser> self(this);
    m_view->page()->runJavaScript(ask, QWebEngineScript::ApplicationWorld,
                                  [self, load, loadEnded](const QVariant &answer) {
                                      if (!self)
                                          return;
                                      self->m_asking = false;
                                      const QString url = answer.toString();
                                      if (!url.isEmpty()) {
                                          if (load == self->m_load)
                                              self->m_reportedLoad = load;
                                          self->documentReady(QUrl(url));
                                      } else if (loadEnded && load == self->m_load && self->m_reportedLoad != load) {
                                          // A page the engine shows again as it was (back and forward)
                                          // has no new document; its load is its navigation.
                                          self->documentReady(self->m_view->url());
                                      }
                                      if (self->m_loading && !self->m_readyPoll.isActive())
                                          self->m_readyPoll.start();
                                  });
}

void WebEngineBrowser::documentReady(const QUrl &url)
{
    // The program's own page (and the empty one a view starts with) is no
    // navigation of the member's, nor is what the engine shows for a page
    // that did not come.
    const QString scheme = url.scheme();
    if (url == programPageUrl() || scheme == QLatin1String("about") || scheme == QLatin1String("chrome-error")
        || scheme == QLatin1String("data"))
        return;
    static_cast<BrowserPage *>(m_view->page())->completed();
    emit NavigateComplete2(url.toString());
}

QWidget *WebEngineBrowser::widget() const { return m_view; }

void WebEngineBrowser::Navigate(const QString &url, const QString &flags, const QString &targetFrameName)
{
    if (flags == QLatin1String("navOpenInNewWindow")
        || targetFrameName.compare(QLatin1String("_BLANK"), Qt::CaseInsensitive) == 0) {
        // The program's own new window (the logo, the terms): no action of
        // the member on the page is asked for.
        if (m_shell)
            m_shell->open(url);
        return;
    }
    m_view->load(QUrl::fromUserInput(url));
}

void WebEngineBrowser::documentText(std::function<void(const QString &)> done)
{
    QPointer<WebEngineBrowser> self(this);
    m_view->page()->runJavaScript(QStringLiteral("document.documentElement ? document.documentElement.outerHTML : ''"),
                                  [self, done = std::move(done)](const QVariant &result) {
                                      if (self)
                                          done(result.toString());
                                  });
}

QString WebEngineBrowser::NavigationInitiator() const
{
    return static_cast<const BrowserPage *>(m_view->page())->initiator();
}

void WebEngineBrowser::setBackColor(const QColor &color) { m_view->page()->setBackgroundColor(color); }

QString WebEngineBrowser::LocationURL() const { return m_view->url().toString(); }

} // namespace mivona
