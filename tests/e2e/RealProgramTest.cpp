// The program's windows with the real components against the local service:
// the login, the main window and a channel played through PlayCH.
#include "RealProgram.h"
#include "LocalService.h"
#include "Printers.h"
#include "TestHttpServer.h"
#include "Wait.h"
#include "components/MediaPlayerControl.h"
#include "components/RealComponents.h"
#include "components/WebBrowserControl.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "platform/QtPlatform.h"
#include "playback/KeyHook.h"
#include "playback/frmWM.h"
#include "playback/frmWeb.h"
#include "protocol/ServicePaths.h"
#include "startup/frmLoding.h"
#include "startup/frmLogin.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace mivona;
using mivona::test::waitFor;

namespace {

class RealProgram : public test::WithLocalService {
protected:
    RealProgram()
        : real(service->address(), service->hostPort()), context(real.context), messageBox(real.messageBox),
          forms(real.forms)
    {
    }

    test::RealWindows real;
    Context &context;
    test::FakeMessageBox &messageBox;
    std::unique_ptr<Forms> &forms;
};

} // namespace

// The demo member logs in through the login window; the main window opens
// with its panel and bar; a built-in channel address handed to PlayCH plays
// in the Windows Media window over the video area.
TEST_F(RealProgram, LoginThenPlayAChannel)
{
    forms->window(Form::frmspl);
    ASSERT_TRUE(forms->isLoaded(Form::frmLogin));
    frmLogin *login = forms->frmLogin();
    ASSERT_TRUE(waitFor([&] { return login->isVisible(); }));
    test::screenshot("login");

    login->txtUserName->setText(QStringLiteral("demo"));
    login->txtPassword->setText(QStringLiteral("mivona123"));
    QTest::keyClick(login->txtPassword, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return forms->isLoaded(Form::frmMain1) || !messageBox.shown.isEmpty(); }));
    ASSERT_TRUE(messageBox.shown.isEmpty()) << messageBox.shown.join(QLatin1Char('|')).toStdString();
    frmMain1 *main = forms->frmMain1();
    ASSERT_TRUE(waitFor([&] { return main->isVisible(); }));
    const QStringList log = service->requestLog();
    EXPECT_TRUE(log.contains(QStringLiteral("GET ") + QLatin1String(service_paths::VisitLog)
                             + QStringLiteral("?id=demo") + QStringLiteral("%20").repeated(26)))
        << log.join(QLatin1Char('\n')).toStdString();

    main->PlayCH({QStringLiteral("mms://%1/imbclivetv").arg(service->hostPort()), PlayerKind::Media, ContentMark::Tv});
    frmWM *wm = forms->frmWM();
    ASSERT_TRUE(waitFor([&] { return wm->MediaPlayer1->PlayState() == MediaPlayerControl::Playing; }));
    EXPECT_TRUE(waitFor([&] { return test::pictureIn(wm->MediaPlayer1->widget()); }, 5000));
    EXPECT_EQ(wm->geometry().topLeft() - main->geometry().topLeft(), QPoint(14, 19));
    test::screenshot("playing");
}

// The web overlay's banner loads through the web view plugin.
TEST_F(RealProgram, BannerPageLoadsInTheOverlay)
{
    bool completed = false;
    frmWeb *web = forms->frmWeb();
    QObject::connect(web->WebBrowser1, &WebBrowserControl::NavigateComplete2, web, [&] { completed = true; });
    web->show();
    ASSERT_TRUE(waitFor([&] { return completed; }, 20000));
    EXPECT_EQ(web->WebBrowser1->LocationURL(), service->address() + QLatin1String(service_paths::Banner));
    QString text;
    web->WebBrowser1->documentText([&](const QString &t) { text = t; });
    ASSERT_TRUE(waitFor([&] { return !text.isEmpty(); }));
    EXPECT_TRUE(text.contains(QStringLiteral("Mivona")));

    // A key pressed while the web view has the focus reaches the hotkeys
    // (the window sees it before the page does).
    forms->keyHook().install();
    web->WebBrowser1->widget()->setFocus();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(web->windowHandle(), &key);
    EXPECT_TRUE(forms->isLoaded(Form::frmWM) && forms->frmWM()->isVisible());
    forms->frmLoding()->show();
    QTest::qWait(300);
    test::screenshot("overlay-and-loading");
}

// A service that accepts the login and never answers: after the time-out
// the member is told, and the window stays open and usable.
TEST_F(RealProgram, LoginAgainstAHangingServiceIsToldAndRecovers)
{
    test::TestHttpServer hanging;
    hanging.stallAfterHeaders(service_paths::Login);
    hanging.start();
    context.settings.service = hanging.url("");
    context.settings.fetchTimeoutSeconds = 1;
    real.remakeComponents();

    forms->window(Form::frmspl);
    frmLogin *login = forms->frmLogin();
    login->txtUserName->setText(QStringLiteral("demo"));
    login->txtPassword->setText(QStringLiteral("mivona123"));
    QTest::mouseClick(login->cmdOK, Qt::LeftButton, {}, login->cmdOK->rect().center());
    // The window answers while the reply is awaited.
    QTest::keyClicks(login->txtUserName, QStringLiteral("x"));
    EXPECT_EQ(login->txtUserName->text(), QStringLiteral("demox"));
    login->txtUserName->setText(QStringLiteral("demo"));
    ASSERT_TRUE(waitFor([&] { return !messageBox.shown.isEmpty(); }, 10000));
    ASSERT_EQ(messageBox.shown.size(), 1);
    EXPECT_TRUE(forms->isLoaded(Form::frmLogin));
    EXPECT_TRUE(login->isVisible());
    EXPECT_FALSE(forms->isLoaded(Form::frmMain1));
    EXPECT_EQ(login->txtUserName->text(), QStringLiteral("demo"));
}
