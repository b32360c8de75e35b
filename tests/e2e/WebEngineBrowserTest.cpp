// The web view over Qt WebEngine, against the local service and a test server.
#include "Fakes.h"
#include "LocalService.h"
#include "Printers.h"
#include "Wait.h"
#include "TestHttpServer.h"
#include "components/webengine/WebEngineBrowser.h"
#include "protocol/ServicePaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace mivona;
using mivona::test::waitFor;

namespace {

struct View {
    QWidget window;
    test::FakeShell shell;
    WebEngineBrowser *browser;
    QStringList completed;

    View() : browser(new WebEngineBrowser(&window, &shell))
    {
        window.resize(320, 240);
        browser->setWidth(300);
        browser->setHeight(200);
        window.show();
        QObject::connect(browser, &WebBrowserControl::NavigateComplete2, &window,
                         [this](const QString &url) { completed.append(url); });
    }

    QString text()
    {
        QString result;
        bool done = false;
        browser->documentText([&](const QString &t) {
            result = t;
            done = true;
        });
        waitFor([&] { return done; });
        return result;
    }

    // Runs `script` in the page and gives its result once the page has run
    // it (an invalid value when it never does).
    QVariant run(const QString &script)
    {
        const auto result = std::make_shared<std::optional<QVariant>>();
        browser->view()->page()->runJavaScript(script, [result](const QVariant &r) { *result = r; });
        waitFor([&] { return result->has_value(); });
        return result->value_or(QVariant());
    }
};

} // namespace

// A page of the service (in the code page) loads, NavigateComplete2 names
// it, and the document text is its decoded outerHTML.
TEST(WebEngineBrowser, LoadsAServicePageAndGivesItsText)
{
    test::LocalService service;
    ASSERT_TRUE(service.start());
    View v;
    const QString url = service.address() + QLatin1String(service_paths::Banner);
    v.browser->Navigate(url);
    ASSERT_TRUE(waitFor([&] { return !v.completed.isEmpty(); }));
    EXPECT_EQ(v.completed, QStringList{url});
    EXPECT_EQ(v.browser->LocationURL(), url);
    const QString text = v.text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("<html"))) << text.left(40).toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("</html>")));
    EXPECT_TRUE(text.contains(QStringLiteral("Mivona")));
    // Korean comes back as text, not as mis-decoded bytes.
    EXPECT_TRUE(
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; }));
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));

    // A second navigation completes again.
    v.browser->Navigate(service.address() + QStringLiteral("/"));
    ASSERT_TRUE(waitFor([&] { return v.completed.size() == 2; }));
}

// Catches a navigation that completes only once every picture of its page
// has come: with a picture that comes late, or never, NavigateComplete2
// comes while it is still awaited, once, with the whole document there;
// the picture's end adds no second one.
TEST(WebEngineBrowser, NavigateCompleteComesWhenTheDocumentIsThere)
{
    test::TestHttpServer server;
    server.reply("/page", 200,
                 "<html><body><p>before</p><img src='/late.png'><img src='/never.png'><p>after the pictures</p>"
                 "<iframe src='/never.png'></iframe><p>the end</p></body></html>",
                 "text/html");
    server.route("/late.png", [&](const httplib::Request &, httplib::Response &res) {
        server.hold();
        res.set_content("not a picture", "image/png");
    });
    server.stallAfterHeaders("/never.png");
    server.start();

    View v;
    bool loadEnded = false;
    QObject::connect(v.browser->view()->page(), &QWebEnginePage::loadFinished, &v.window, [&] { loadEnded = true; });
    v.browser->Navigate(server.url("/page"));
    ASSERT_TRUE(waitFor([&] { return !v.completed.isEmpty(); }, 15000)) << "no NavigateComplete2";
    EXPECT_EQ(v.completed, QStringList{server.url("/page")});
    EXPECT_FALSE(loadEnded);
    EXPECT_EQ(server.requestsTo("/late.png"), 1);
    EXPECT_TRUE(v.text().contains(QLatin1String("<p>the end</p>"))) << v.text().toStdString();

    server.release();
    ASSERT_TRUE(waitFor([&] { return v.run(QStringLiteral("document.images[0].complete")).toBool(); }, 10000))
        << "the late picture never ended";
    QTest::qWait(1000); // nothing more follows
    EXPECT_EQ(v.completed.size(), 1);

    // The next page completes as the first did, although the frame of this
    // one never ends.
    v.browser->Navigate(server.url("/page") + QStringLiteral("?again"));
    ASSERT_TRUE(waitFor([&] { return v.completed.size() == 2; }, 15000));
    EXPECT_EQ(v.completed.last(), server.url("/page") + QStringLiteral("?again"));
}

namespace {

// The address a page opens a window on is passed on to the desktop only
// through the shell service; a scheme the engine does not know must not
// reach the desktop's own URL handlers either. This one notes what reaches
// it for the scheme "mivona-test".
class SchemeHandler final : public QObject {
    Q_OBJECT
public:
    SchemeHandler() { QDesktopServices::setUrlHandler(QStringLiteral("mivona-test"), this, "open"); }
    ~SchemeHandler() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mivona-test")); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// Any window besides the test's own (a message box, a file dialog) is noted
// and shut at once, so that a page's dialog fails the test instead of
// holding it in the box's own event loop.
class StrayWindows {
public:
    explicit StrayWindows(const QWidget *own) : m_own(own)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sweep(); });
        m_timer.start(50);
    }

    QStringList seen;

private:
    void sweep()
    {
        QWidgetList stray = QApplication::topLevelWidgets();
        if (QWidget *modal = QApplication::activeModalWidget())
            stray.prepend(modal);
        for (QWidget *w : stray) {
            if (w == m_own || !w->isVisible())
                continue;
            seen.append(QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->windowTitle());
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->reject();
            else
                w->close();
        }
    }

    const QWidget *m_own;
    QTimer m_timer;
};

// Says "ready" in the page's title once the page's first picture (with text
// in it) is on the screen: the engine drops the member's clicks and keys
// that come before.
const char *const readyWhenShown =
    "<script>new PerformanceObserver(list => {"
    "  if (list.getEntriesByName('first-contentful-paint').length) document.title = 'ready';"
    "}).observe({type: 'paint', buffered: true});</script>";

// A page of the test server with the view's whole area as one target (#pad).
std::string padPage(const std::string &head, const std::string &script)
{
    return "<html><head>" + head + readyWhenShown
        + "</head><body style='margin:0'>"
          "<div id='pad' style='width:300px;height:200px'>pad</div><script>"
        + script + "</script></body></html>";
}

QString title(View &v) { return v.browser->view()->title(); }

// A left click in the middle of the view, given to the widget that takes
// the view's input as the window system gives it.
void click(View &v)
{
    // Where the platform hands keys: to the window, which passes them on.
    QWindow *input = v.window.windowHandle();
    ASSERT_NE(input, nullptr);
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(150, 100));
}

void loadAndWaitUntilReady(View &v, const QString &url)
{
    v.browser->Navigate(url);
    ASSERT_TRUE(waitFor([&] { return title(v) == QLatin1String("ready"); }, 20000)) << title(v).toStdString();
}

} // namespace

// The program's own "navOpenInNewWindow" goes to the desktop's browser at
// once; the view stays where it was. A link with a target opens there when
// the member clicks it, or presses Enter on it: once for a key held down,
// however often it repeats.
TEST(WebEngineBrowser, NewWindowsOpenInTheDesktopBrowser)
{
    test::TestHttpServer server;
    server.reply("/links", 200,
                 "<html><body style='margin:0'><a href='/elsewhere' target='_blank' "
                 "style='display:block;width:300px;height:200px'>go</a>"
                     + std::string(readyWhenShown) + "</body></html>",
                 "text/html");
    server.start();

    View v;
    loadAndWaitUntilReady(v, server.url("/links"));

    v.browser->Navigate(QStringLiteral("http://127.0.0.1:8417/"), QStringLiteral("navOpenInNewWindow"),
                        QStringLiteral("_BLANK"));
    EXPECT_EQ(v.shell.opened, QStringList{QStringLiteral("http://127.0.0.1:8417/")});
    v.browser->Navigate(QStringLiteral("http://127.0.0.1:8417/terms"), {}, QStringLiteral("_blank"));
    EXPECT_EQ(v.shell.opened.size(), 2);

    click(v);
    ASSERT_TRUE(waitFor([&] { return v.shell.opened.size() == 3; }, 10000));
    EXPECT_EQ(v.shell.opened.last(), server.url("/elsewhere"));

    v.window.activateWindow();
    v.browser->view()->setFocus();
    ASSERT_TRUE(waitFor([&] { return v.window.isActiveWindow(); }, 5000));
    // The page has the focus, on the link.
    const QString focusLink = QStringLiteral("(() => { const a = document.querySelector('a'); a.focus();"
                                             " return document.hasFocus() && document.activeElement === a; })()");
    ASSERT_TRUE(waitFor([&] { return v.run(focusLink).toBool(); }, 5000));
    // Where the platform hands keys: to the window, which passes them on.
    QWindow *input = v.window.windowHandle();
    for (int i = 0; i < 6; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), /*autorep=*/i > 0);
        QApplication::sendEvent(input, &press);
        QTest::qWait(30); // the pace of a held key's repeats
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(input, &release);
    ASSERT_TRUE(waitFor([&] { return v.shell.opened.size() == 4; }, 10000));
    EXPECT_EQ(v.shell.opened.last(), server.url("/elsewhere"));

    // The next click opens "/last": what the held key made came before it.
    ASSERT_EQ(v.run(QStringLiteral("document.querySelector('a').href = '/last'")).toString(), QStringLiteral("/last"));
    click(v);
    ASSERT_TRUE(waitFor([&] { return v.shell.opened.contains(server.url("/last")); }, 10000));
    EXPECT_EQ(v.shell.opened.size(), 5) << v.shell.opened.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(v.browser->LocationURL(), server.url("/links"));
    EXPECT_EQ(v.completed.size(), 1);
}

// A banner that opens windows from script over and over, on its own, with
// every kind of address and way (window.open, a link's click(), a form with
// a target, the program's own script run in the page): nothing reaches the
// desktop, and the view stays on the banner.
TEST(WebEngineBrowser, APageOpensNoWindowWithoutTheMembersAction)
{
    test::TestHttpServer server;
    server.reply("/flood", 200,
                 "<html><body><a id='link' href='/link' target='_blank'>x</a>"
                 "<form id='form' action='/form' target='_blank'></form><script>"
                 "const targets = ['/popup', 'javascript:document.title=1', 'file:///etc/passwd',"
                 " 'mivona-test://popup', 'about:blank', ''];"
                 "let n = 0;"
                 "setInterval(() => {"
                 "  window.open(targets[n % targets.length]);"
                 "  document.getElementById('link').click();"
                 "  if (n % 10 == 0) document.getElementById('form').submit();"
                 "  document.title = 'opened ' + (++n);"
                 "}, 5);"
                 "</script></body></html>",
                 "text/html");
    server.start();
    SchemeHandler scheme;

    View v;
    v.browser->Navigate(server.url("/flood"));
    ASSERT_TRUE(waitFor(
        [&] {
            const QString t = title(v);
            return t.startsWith(QLatin1String("opened ")) && t.mid(7).toInt() >= 200;
        },
        20000))
        << title(v).toStdString();
    ASSERT_TRUE(v.run(QStringLiteral("window.open('/by-the-program'); true")).toBool());
    QTest::qWait(1000); // nothing more follows

    EXPECT_EQ(v.shell.opened, QStringList{});
    EXPECT_TRUE(scheme.opened.isEmpty());
    EXPECT_EQ(v.browser->LocationURL(), server.url("/flood"));
    EXPECT_EQ(v.completed, QStringList{server.url("/flood")});
}

// What the member's click opens: one http window at the most, whatever the
// click handler asks for, and no address of another scheme. A second click
// (which opens "/next") shows that everything the first one made had come
// through, and that each action gets its own window.
TEST(WebEngineBrowser, AClickOpensOneHttpWindowAtTheMost)
{
    struct Case {
        const char *name;
        const char *firstClick;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"five windows asked for", "for (let i = 0; i < 5; ++i) window.open('/first?' + i);", {"/first?0", "/next"}},
        {"a file", "window.open('file:///etc/passwd');", {"/next"}},
        {"script", "window.open('javascript:document.title=1');", {"/next"}},
        {"a scheme of its own", "window.open('mivona-test://popup');", {"/next"}},
        {"a scheme of its own, in the view", "location.href = 'mivona-test://here';", {"/next"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TestHttpServer server;
        server.reply("/page", 200,
                     padPage("",
                             std::string("let clicks = 0;"
                                         "pad.onclick = () => {"
                                         "  if (clicks++ == 0) { ")
                                 + c.firstClick
                                 + " } else window.open('/next');"
                                   "  document.title = 'clicked ' + clicks;"
                                   "};"),
                     "text/html");
        server.start();
        SchemeHandler scheme;

        View v;
        loadAndWaitUntilReady(v, server.url("/page"));
        click(v);
        ASSERT_TRUE(waitFor([&] { return title(v) == QLatin1String("clicked 1"); }, 10000))
            << title(v).toStdString() << " " << v.shell.opened.join(QLatin1Char(' ')).toStdString();
        click(v);
        ASSERT_TRUE(waitFor([&] { return v.shell.opened.contains(server.url("/next")); }, 10000));
        QStringList expected;
        for (const std::string &path : c.opened)
            expected.append(server.url(path));
        EXPECT_EQ(v.shell.opened, expected);
        EXPECT_TRUE(scheme.opened.isEmpty());
        EXPECT_EQ(v.browser->LocationURL(), server.url("/page"));
    }
}

// A page's alert, confirm and prompt, a file picker on the member's click,
// and the question on leaving a page: no box shows over the program, the
// page's script goes on (confirm says no, prompt gives nothing), and the
// program's next navigation leaves the page.
TEST(WebEngineBrowser, APageShowsNoDialogs)
{
    test::TestHttpServer server;
    server.reply(
        "/dialogs", 200,
        padPage("<script>"
                "let answers = [];"
                "for (let i = 0; i < 20; ++i) { alert('alert ' + i); answers = [confirm('confirm?'), prompt('prompt?', "
                "'default')]; }"
                "window.dialogAnswers = answers.map(String).join(' ');"
                "window.addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = 'stay'; });"
                "</script>",
                "const file = document.createElement('input');"
                "file.type = 'file';"
                "document.body.appendChild(file);"
                "pad.onclick = () => { alert('clicked'); file.click(); document.title = 'clicked'; };"
                "setInterval(() => alert('again'), 20);"),
        "text/html");
    server.reply("/after", 200, "<html><body>after</body></html>", "text/html");
    server.start();

    View v;
    StrayWindows stray(&v.window);
    loadAndWaitUntilReady(v, server.url("/dialogs"));
    EXPECT_EQ(v.run(QStringLiteral("window.dialogAnswers")).toString(), QStringLiteral("false null"));

    // The member's click gives the page the right to ask on leaving.
    click(v);
    ASSERT_TRUE(waitFor([&] { return title(v) == QLatin1String("clicked"); }, 10000)) << title(v).toStdString();
    QTest::qWait(1000); // the page's dialogs keep coming; none shows

    v.browser->Navigate(server.url("/after"));
    ASSERT_TRUE(waitFor([&] { return v.completed.contains(server.url("/after")); }, 10000));
    EXPECT_EQ(stray.seen, QStringList{});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A page that cannot be loaded completes no navigation, and the view shows
// the program's own Korean page where it would have been, never the
// engine's. The engine's own end of the load is awaited first (the view's
// handler of it is connected before this one, so it has run by then): a
// load that is merely slow cannot pass for one that completed nothing.
TEST(WebEngineBrowser, FailedLoadRaisesNoNavigateCompleteAndSaysSo)
{
    test::ClosedPort closed;
    // A refused connection, and a port the engine will not use.
    for (const QString &address : {QStringLiteral("http://127.0.0.1:%1/nothing").arg(closed.port()),
                                   QStringLiteral("http://127.0.0.1:9/nothing")}) {
        SCOPED_TRACE(address.toStdString());
        QList<bool> finished; // outlives the view, which may still report
        View v;
        QObject::connect(v.browser->view()->page(), &QWebEnginePage::loadFinished, &v.window,
                         [&](bool ok) { finished.append(ok); });
        v.browser->Navigate(address);
        ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }, 15000)) << "the load never ended";
        EXPECT_EQ(finished.first(), false);
        ASSERT_TRUE(waitFor([&] { return v.text().contains(QStringLiteral("서비스에 연결할 수 없습니다")); }, 10000))
            << v.text().toStdString();
        EXPECT_FALSE(v.text().contains(QStringLiteral("This site"))) << "the engine's own error page";
        EXPECT_TRUE(v.completed.isEmpty()) << ::testing::PrintToString(v.completed);
    }
}

// A page of the service that sends the view to the program's compiled-in
// resources gets nowhere.
TEST(WebEngineBrowser, NoPageReachesTheProgramsResources)
{
    test::TestHttpServer server;
    server.reply(
        "/page", 200,
        "<html><body "
        "onload=\"setTimeout(function(){document.title='leaving';location.href='qrc:/skins/frmMain1.svg';},200)\">"
        "page</body></html>",
        "text/html");
    server.start();
    View v;
    v.browser->Navigate(server.url("/page"));
    ASSERT_TRUE(waitFor([&] { return !v.completed.isEmpty(); }, 15000));
    ASSERT_TRUE(waitFor([&] { return title(v) == QLatin1String("leaving"); }, 10000)) << "the page never tried";
    QTest::qWait(1000); // nothing more follows
    EXPECT_EQ(v.browser->LocationURL(), server.url("/page"));
    EXPECT_EQ(v.completed, QStringList{server.url("/page")});
}

// Who led the view to a page: the program's own Navigate and the member's
// click are no page's doing; another site's script and its server's
// redirect are that site's, so that a page of the service it sends the view
// to can be told from one the member chose.
TEST(WebEngineBrowser, EachPageKnowsWhoLedThere)
{
    test::TestHttpServer service;
    service.reply("/command", 200, "<html><head>" + std::string(readyWhenShown) + "</head><body>command</body></html>",
                  "text/html");
    service.start();
    const std::string target = service.url("/command").toStdString();
    test::TestHttpServer foreign;
    foreign.reply("/script", 200, padPage("", "setTimeout(() => { location.href = '" + target + "'; }, 300);"),
                  "text/html");
    foreign.route("/redirect", [target](const httplib::Request &, httplib::Response &res) {
        res.status = 302;
        res.set_header("Location", target);
    });
    foreign.reply("/link", 200, padPage("", "pad.onclick = () => { location.href = '" + target + "'; };"), "text/html");
    foreign.start();

    const auto arrive = [&](View &v) {
        return waitFor([&] { return v.completed.contains(service.url("/command")); }, 20000);
    };
    {
        View v;
        v.browser->Navigate(service.url("/command"));
        ASSERT_TRUE(arrive(v));
        EXPECT_EQ(v.browser->NavigationInitiator(), QString());
    }
    {
        View v;
        v.browser->Navigate(foreign.url("/script"));
        ASSERT_TRUE(arrive(v));
        EXPECT_EQ(v.browser->NavigationInitiator(), foreign.url("/script"));
    }
    {
        View v;
        v.browser->Navigate(foreign.url("/redirect"));
        ASSERT_TRUE(arrive(v));
        EXPECT_EQ(v.browser->NavigationInitiator(), foreign.url("/redirect"));
    }
    {
        View v;
        loadAndWaitUntilReady(v, foreign.url("/link"));
        click(v);
        ASSERT_TRUE(arrive(v));
        EXPECT_EQ(v.browser->NavigationInitiator(), QString());
    }
}

// A page that never ends, beside a finished page of the same site (one
// render process for both, as in the program): when the process passes
// the bound it is ended, the endless page's view shows the program's own
// page and completes nothing, the other view loads its page again, and both
// go on to new pages. The process the pages then share is small again.
TEST(WebEngineBrowser, APageThatNeverEndsIsStoppedAtTheBound)
{
    constexpr qint64 Bound = qint64(400) << 20;
    WebEngineBrowser::setRendererMemoryBound(Bound);
    const auto restore = qScopeGuard([] { WebEngineBrowser::setRendererMemoryBound(qint64(1) << 30); });
    test::TestHttpServer server;
    server.reply("/small", 200, "<html><head><title>small</title></head><body>small</body></html>", "text/html");
    std::string paragraph = "<p>";
    paragraph.append(16 * 1024, 'x');
    paragraph += "</p>\n";
    server.endlessBody("/endless", "text/html", paragraph);
    server.start();

    View neighbour;
    neighbour.browser->Navigate(server.url("/small"));
    ASSERT_TRUE(waitFor([&] { return neighbour.completed.size() == 1; }, 15000));
    View endless;
    endless.browser->Navigate(server.url("/endless"));
    ASSERT_TRUE(waitFor([&] { return endless.browser->view()->page()->renderProcessPid() > 0; }, 15000));
    EXPECT_EQ(endless.browser->view()->page()->renderProcessPid(),
              neighbour.browser->view()->page()->renderProcessPid());

    ASSERT_TRUE(
        waitFor([&] { return endless.text().contains(QStringLiteral("페이지가 너무 커서 멈추었습니다")); }, 120000))
        << "the endless page goes on";
    EXPECT_TRUE(endless.completed.isEmpty()) << ::testing::PrintToString(endless.completed);
    ASSERT_TRUE(waitFor([&] { return neighbour.completed.size() == 2; }, 15000))
        << "the neighbour was not loaded again";
    EXPECT_EQ(neighbour.completed.last(), server.url("/small"));
    EXPECT_TRUE(neighbour.text().contains(QLatin1String("small")));

    endless.browser->Navigate(server.url("/small"));
    ASSERT_TRUE(waitFor([&] { return endless.completed == QStringList{server.url("/small")}; }, 15000));
    const qint64 pid = endless.browser->view()->page()->renderProcessPid();
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    ASSERT_TRUE(statm.open(QIODevice::ReadOnly));
    const qint64 resident = statm.readLine().split(' ').value(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
    EXPECT_LT(resident, Bound / 2);
}

#include "WebEngineBrowserTest.moc"
