// A command page of the service whose pictures are slow to come, in the
// programme browser's real web view with the real components: its command
// is carried out as soon as the page's document is there.
#include "LocalService.h"
#include "Printers.h"
#include "RealProgram.h"
#include "TestHttpServer.h"
#include "Wait.h"
#include "WindowManager.h"
#include "browse/frmDown.h"
#include "components/MediaPlayerControl.h"
#include "components/WebBrowserControl.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWM.h"
#include "protocol/ServicePaths.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace mivona;
using mivona::test::waitFor;

namespace {

class SlowCommandPage : public test::WithLocalService {
protected:
    static void SetUpTestSuite()
    {
        test::WithLocalService::SetUpTestSuite();
        wm = new test::WindowManager;
    }
    static void TearDownTestSuite()
    {
        delete wm;
        wm = nullptr;
        test::WithLocalService::TearDownTestSuite();
    }
    static inline test::WindowManager *wm = nullptr;
};

} // namespace

// Catches commands that wait for the whole page: a channel page with a
// picture that never comes tunes the channel (the channel fetch, the clip
// playing, both titles) and shows the index again, while the picture is
// still awaited.
TEST_F(SlowCommandPage, AChannelPageTunesWhileItsPictureIsAwaited)
{
    ASSERT_TRUE(wm->isRunning()) << wm->problem().toStdString();
    // The service's web server, with a channel page whose value carries a
    // picture: serialized, the marker stands at 48 and 49 and the value
    // runs up to the last 22 characters.
    test::TestHttpServer site;
    site.reply("/mivona/brod/tune.html", 200,
               "<html><head></head><body style=\"font-size:0px\">!!KBS<img src=\"/never.png\"><br><br></body></html>",
               "text/html");
    site.stallAfterHeaders("/never.png");
    const std::string clip = (service->address() + QStringLiteral("/media/clip.mpg")).toStdString();
    site.reply(service_paths::ChannelSource, 200, clip + "---M---T---", "text/plain; charset=utf-8");
    site.reply(service_paths::BroadcastTv, 200, "<html><body>index</body></html>", "text/html");
    site.start();

    test::RealWindows real(site.url(""), service->hostPort());
    frmMain1 *main = real.forms->frmMain1();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    frmDown *down = real.forms->frmDown();
    down->show();
    down->WebBrowser1->setVisible(true);
    bool pageLoadEnded = false;
    down->WebBrowser1->Navigate(site.url("/mivona/brod/tune.html"));
    auto *view = qobject_cast<QWebEngineView *>(down->WebBrowser1->widget());
    ASSERT_NE(view, nullptr);
    QObject::connect(view->page(), &QWebEnginePage::loadFinished, down, [&, view] {
        pageLoadEnded = pageLoadEnded || view->url().path().endsWith(QLatin1String("tune.html"));
    });

    ASSERT_TRUE(waitFor([&] { return site.requestsTo(service_paths::ChannelSource) == 1; }, 15000))
        << site.requests().join(u'\n').toStdString();
    EXPECT_FALSE(pageLoadEnded);
    EXPECT_EQ(site.requestsTo("/never.png"), 1);
    const QString value = QStringLiteral("KBS<img src=\"/never.png\">");
    EXPECT_EQ(down->Text1->text(), value);
    MediaPlayerControl *player = nullptr;
    EXPECT_TRUE(waitFor(
        [&] {
            player = real.forms->isLoaded(Form::frmWM) ? real.forms->frmWM()->MediaPlayer1 : nullptr;
            return player && player->PlayState() == MediaPlayerControl::Playing;
        },
        15000));
    EXPECT_TRUE(
        waitFor([&] { return down->WebBrowser1->LocationURL() == site.url(service_paths::BroadcastTv); }, 15000))
        << down->WebBrowser1->LocationURL().toStdString();
    EXPECT_EQ(site.requestsTo(service_paths::ChannelSource), 1);
}
