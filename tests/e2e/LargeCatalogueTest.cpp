// A tree category whose list page holds a large catalogue: the local
// service's films list of 200 000 programmes (about 16 MB) comes whole with
// the settings a member has, while every other reply keeps the smaller cap.
#include "LocalService.h"
#include "Printers.h"
#include "RealProgram.h"
#include "TestHttpServer.h"
#include "Wait.h"
#include "browse/CategoryPages.h"
#include "browse/TreeView.h"
#include "browse/frmDown.h"
#include "components/curl/CurlTransfer.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "protocol/ServicePaths.h"
#include "remote/frmRemocon.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace mivona;
using mivona::test::waitFor;

namespace {

constexpr int Records = 200000;
constexpr int Categories = 100; // what the service's large lists are spread over

class LargeCatalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        service = new test::LocalService;
        ASSERT_TRUE(service->start(QString::fromUtf8(MIVONA_CONTENT_DIR),
                                   {QStringLiteral("--list-records"), QString::number(Records)}));
    }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
    }
    static inline test::LocalService *service = nullptr;
};

} // namespace

// The films button, clicked: every programme of the list is in the tree.
// (With one cap for every reply, the list was dropped whole and the tree
// held the 100 categories alone.)
TEST_F(LargeCatalogue, FilmsButtonShowsTheWholeList)
{
    test::RealWindows real(service->address(), service->hostPort());
    Forms &forms = *real.forms;
    forms.frmMain1()->show();
    frmRemocon *panel = forms.frmRemocon();
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    QTest::mouseClick(panel->imgCN[2], Qt::LeftButton, {}, panel->imgCN[2]->rect().center());
    TreeView *tree = forms.frmDown()->TreeView1;
    ASSERT_TRUE(waitFor([&] { return !tree->isLoadingNoticeShown() && tree->count() >= Categories; }, 60000));
    EXPECT_TRUE(waitFor([&] { return tree->count() == Records + Categories; }, 60000)) << tree->count();
    EXPECT_EQ(tree->roots().size(), Categories);
    EXPECT_EQ(tree->notice(), QString());
}

// Which cap a reply gets: the list pages of the tree categories on the
// service take the list cap; the menu pages, other pages of the service and
// list paths on any other server take the general one. A body over its cap
// fails as too large.
TEST_F(LargeCatalogue, EachReplyItsCap)
{
    constexpr qint64 Cap = 256 * 1024, ListCap = 1024 * 1024;
    test::TestHttpServer server;
    test::TestHttpServer other;
    const std::string between(static_cast<std::size_t>(Cap + Cap / 2), 'x');
    const std::string over(static_cast<std::size_t>(ListCap + 1), 'x');
    const std::string list2 = categories::listPath(2).toStdString(), list3 = categories::listPath(3).toStdString();
    const std::string menu2 = categories::menuPath(2).toStdString();
    for (test::TestHttpServer *s : {&server, &other}) {
        s->route(list2.substr(0, list2.find('?')), [&](const httplib::Request &req, httplib::Response &res) {
            res.set_content(req.get_param_value("list") == "3" ? over : between, "text/plain");
        });
        s->reply(menu2.substr(0, menu2.find('?')), 200, between);
        s->reply(service_paths::BroadcastTv, 200, between);
        s->start();
    }
    test::RealWindows real(server.url(""), QStringLiteral("127.0.0.1:%1").arg(server.port()));
    real.context.settings.maxReplyBytes = Cap;
    real.context.settings.maxListReplyBytes = ListCap;
    real.remakeComponents();
    const std::unique_ptr<InternetTransfer> inet = real.components->createInternetTransfer();
    auto *curl = dynamic_cast<CurlTransfer *>(inet.get());
    ASSERT_NE(curl, nullptr);

    const struct {
        QString url;
        bool ok;
    } cases[] = {
        {server.url(list2), true},  {server.url(list3), false},
        {server.url(menu2), false}, {server.url(service_paths::BroadcastTv), false},
        {other.url(list2), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const FetchResult r = curl->get(c.url);
        EXPECT_EQ(r.ok, c.ok) << r.error.toStdString();
        EXPECT_EQ(r.tooLarge, !c.ok);
        if (c.ok) {
            EXPECT_EQ(r.text.size(), static_cast<qsizetype>(between.size()));
        }
    }
}
