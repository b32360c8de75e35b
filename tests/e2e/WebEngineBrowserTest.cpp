// The web view over Qt WebEngine, against the local service and a test server.
#include "Fakes.h"
#include "LocalService.h"
#include "Printers.h"
#include "Wait.h"
#include "TestHttpServer.h"
#include "components/webengine/WebEngineBrowser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWebEngineView>
#include <QWidget>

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
};

} // namespace

// A page of the service (in the code page) loads, NavigateComplete2 names
// it, and the document text is its decoded outerHTML.
TEST(WebEngineBrowser, LoadsAServicePageAndGivesItsText)
{
    test::LocalService service;
    ASSERT_TRUE(service.start());
    View v;
    const QString url = service.address() + QStringLiteral("/mivona/banner/banner.asp");
    v.browser->Navigate(url);
    ASSERT_TRUE(waitFor([&] { return !v.completed.isEmpty(); }));
    EXPECT_EQ(v.completed, QStringList{url});
    EXPECT_EQ(v.browser->LocationURL(), url);
    const QString text = v.text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("<html"))) << text.left(40).toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("</html>")));
    EXPECT_TRUE(text.contains(QStringLiteral("Mivona")));
    // Korean comes back as text, not as mis-decoded bytes.
    EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; }));
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));

    // A second navigation completes again.
    v.browser->Navigate(service.address() + QStringLiteral("/"));
    ASSERT_TRUE(waitFor([&] { return v.completed.size() == 2; }));
}

// "navOpenInNewWindow" goes to the desktop's browser; the view stays where
// it was. A link with a target does the same.
TEST(WebEngineBrowser, NewWindowsOpenInTheDesktopBrowser)
{
    test::TestHttpServer server;
    server.reply("/links", 200,
                 "<html><body style='margin:0'><a href='/elsewhere' target='_blank' "
                 "style='display:block;width:300px;height:200px'>go</a></body></html>",
                 "text/html");
    server.start();

    View v;
    v.browser->Navigate(server.url("/links"));
    ASSERT_TRUE(waitFor([&] { return v.completed.size() == 1; }));

    v.browser->Navigate(QStringLiteral("http://127.0.0.1:8417/"), QStringLiteral("navOpenInNewWindow"), QStringLiteral("_BLANK"));
    EXPECT_EQ(v.shell.opened, QStringList{QStringLiteral("http://127.0.0.1:8417/")});
    EXPECT_EQ(v.browser->LocationURL(), server.url("/links"));

    // A link with a target, as the member clicks it, and a script's pop-up.
    v.browser->view()->page()->runJavaScript(QStringLiteral("document.querySelector('a').click()"));
    ASSERT_TRUE(waitFor([&] { return v.shell.opened.size() == 2; }, 10000));
    EXPECT_EQ(v.shell.opened.last(), server.url("/elsewhere"));
    v.browser->view()->page()->runJavaScript(QStringLiteral("window.open('/popup')"));
    ASSERT_TRUE(waitFor([&] { return v.shell.opened.size() == 3; }, 10000));
    EXPECT_EQ(v.shell.opened.last(), server.url("/popup"));
    QTest::qWait(300);
    EXPECT_EQ(v.browser->LocationURL(), server.url("/links"));
    EXPECT_EQ(v.completed.size(), 1);
}

// A page that cannot be loaded completes no navigation.
TEST(WebEngineBrowser, FailedLoadRaisesNoNavigateComplete)
{
    View v;
    v.browser->Navigate(QStringLiteral("http://127.0.0.1:9/nothing"));
    QTest::qWait(1500);
    EXPECT_TRUE(v.completed.isEmpty());
}
