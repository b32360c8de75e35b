// The web view that is made on its first page shown in place.
#include "Fakes.h"
#include "Wait.h"
#include "components/DeferredBrowser.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>

using namespace mivona;

namespace {

class Deferred : public ::testing::Test {
protected:
    DeferredBrowser *make()
    {
        return new DeferredBrowser(&window, &shell, [this](QWidget *parent) {
            auto *view = new test::FakeWebBrowser(parent);
            views.append(view);
            exposedWhenMade = window.windowHandle() && window.windowHandle()->isExposed();
            return view;
        });
    }

    QWidget window;
    test::FakeShell shell;
    QList<test::FakeWebBrowser *> views;
    bool exposedWhenMade = false;
};

} // namespace

// Pages for a new window go to the desktop's browser, by either way of
// asking, and no view is made for them.
TEST_F(Deferred, NewWindowPagesMakeNoView)
{
    DeferredBrowser *browser = make();
    browser->setVisible(false);
    browser->Navigate(QStringLiteral("http://home/"), QStringLiteral("navOpenInNewWindow"), QStringLiteral("_BLANK"));
    browser->Navigate(QStringLiteral("http://terms/"), QString(), QStringLiteral("_blank"));
    EXPECT_EQ(shell.opened, (QStringList{QStringLiteral("http://home/"), QStringLiteral("http://terms/")}));
    EXPECT_TRUE(views.isEmpty());
    EXPECT_FALSE(browser->isMade());
    EXPECT_EQ(browser->LocationURL(), QString());
    QString text = QStringLiteral("unset");
    browser->documentText([&](const QString &t) { text = t; });
    EXPECT_EQ(text, QString());
}

// The first page shown in place makes the view once, where the stand-in
// stood, as large and as visible; it then answers and signals for it.
TEST_F(Deferred, FirstPageInPlaceMakesTheViewInTheStandInsPlace)
{
    DeferredBrowser *browser = make();
    browser->move(8, 294);
    browser->setWidth(141);
    browser->setHeight(67);
    browser->setVisible(true);
    QPointer<QWidget> stand = browser->widget();

    QStringList completed;
    QObject::connect(browser, &WebBrowserControl::NavigateComplete2,
                     [&](const QString &url) { completed.append(url); });
    browser->Navigate(QStringLiteral("http://banner/1"));
    browser->Navigate(QStringLiteral("http://banner/2"));
    ASSERT_EQ(views.size(), 1);
    test::FakeWebBrowser *view = views.first();
    EXPECT_EQ(view->calls,
              (QStringList{QStringLiteral("Navigate http://banner/1"), QStringLiteral("Navigate http://banner/2")}));
    EXPECT_EQ(browser->widget(), view->widget());
    EXPECT_EQ(view->widget()->geometry(), QRect(8, 294, 141, 67));
    EXPECT_FALSE(view->widget()->isHidden());
    EXPECT_TRUE(window.findChildren<QWidget *>().contains(view->widget()));
    EXPECT_TRUE(stand.isNull()) << "the stand-in stays";

    view->completeNavigation(QStringLiteral("<html>banner</html>"));
    EXPECT_EQ(completed, QStringList{QStringLiteral("http://banner/2")});
    EXPECT_EQ(browser->LocationURL(), QStringLiteral("http://banner/2"));
    QString text;
    browser->documentText([&](const QString &t) { text = t; });
    EXPECT_EQ(text, QStringLiteral("<html>banner</html>"));

    // Sizes set afterwards reach the view.
    browser->setWidth(200);
    EXPECT_EQ(view->widget()->width(), 200);
    // A new-window page still goes to the desktop.
    browser->Navigate(QStringLiteral("http://other/"), QStringLiteral("navOpenInNewWindow"));
    EXPECT_EQ(shell.opened, QStringList{QStringLiteral("http://other/")});
    EXPECT_EQ(view->calls.size(), 2);
}

// Pages asked for while the window goes up on the screen wait for its first
// paint, so that starting the engine does not hold it back; the view is
// then made once, for the last page asked for.
TEST_F(Deferred, APageAskedForWhileTheWindowGoesUpWaitsForItsPaint)
{
    // As the program draws its views.
    const QByteArray backend = qgetenv("QT_QUICK_BACKEND");
    qputenv("QT_QUICK_BACKEND", "software");
    const auto restore = qScopeGuard([&] { qputenv("QT_QUICK_BACKEND", backend); });
    DeferredBrowser *browser = make();
    browser->setVisible(true);
    window.resize(200, 200);
    window.show();
    browser->Navigate(QStringLiteral("http://banner/1"));
    browser->Navigate(QStringLiteral("http://banner/2"));
    EXPECT_TRUE(views.isEmpty()) << "made before the window painted";
    EXPECT_EQ(browser->LocationURL(), QString());
    ASSERT_TRUE(test::waitFor([&] { return !views.isEmpty(); }, 3000));
    EXPECT_TRUE(exposedWhenMade);
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views.first()->calls, QStringList{QStringLiteral("Navigate http://banner/2")});

    // Once the window is up, a page is asked for at once.
    browser->Navigate(QStringLiteral("http://banner/3"));
    EXPECT_EQ(views.first()->calls.last(), QStringLiteral("Navigate http://banner/3"));
}
