// Every request of the program against a service that misbehaves: the
// real windows with the real components (curl, mpv, the web engine) in
// front of a hostile server that relays to the local service all but the
// request under test, which it refuses, hangs, resets, drips, answers with
// garbage, 100 MB, a redirect or an HTTP error. For each row: the windows
// are usable again within the configured time-outs (the event loop ran
// while the fetch waited, the handler's task came to its end, a click is
// answered), nothing crashes, the files in the data folder are as they were,
// and the member sees what a failed request shows.
//
// A handler that fetches returns at once and goes on, as a task, when the
// reply comes: each row clicks, waits for what the handler leads to (the
// message box, the main window, the tree) and looks then; what must not
// happen is looked for once the handler is done.
#include "HostileServer.h"
#include "LocalService.h"
#include "Printers.h"
#include "RealProgram.h"
#include "TestHttpServer.h"
#include "Wait.h"
#include "browse/CategoryPages.h"
#include "browse/TreeView.h"
#include "browse/frmDown.h"
#include "components/curl/CurlTransfer.h"
#include "components/MediaPlayerControl.h"
#include "components/WebBrowserControl.h"
#include "jukebox/ListFile.h"
#include "jukebox/frmJuke.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/Hotkeys.h"
#include "playback/frmWM.h"
#include "protocol/ServicePaths.h"
#include "remote/frmRemocon.h"
#include "startup/LoginRequest.h"
#include "startup/SavedLogin.h"
#include "startup/frmLogin.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

using namespace mivona;
using mivona::test::Fault;
using mivona::test::waitFor;

namespace {

// The time-outs the program runs with here, seconds.
constexpr int ConnectTimeout = 1;
constexpr int FetchTimeout = 2;
constexpr int ProtocolTimeout = 1;
constexpr qint64 MaxReply = 1024 * 1024;
// What a loaded machine may add to a configured time-out.
constexpr int SlackMs = 4000;

const char *const ServiceUnreachable = "서비스에 연결할 수 없습니다. 잠시 후 다시 로그인해 주십시오.";

enum class Request {
    Login,              // the login itself
    VisitLogAfterLogin, // the visit log of an accepted login
    VisitLogAtStart,    // the visit log of the automatic login at start
    Menu,               // a tree category's menu page
    List,               // its list page
    TuneReply,          // a channel command page's reply
    ListReply,          // a list command page's reply, into the jukebox
    TrackReply,         // a single-play command page's reply
    ChannelStream,      // a built-in channel's stream, through the rollover
    Banners,            // the banner pages of the panel and over the video
    IndexPage,          // a web category's index page in the browser
};

// Faults that end the same way are tried one after the other in one row.
enum class Group {
    Broken,    // refused, reset, garbage, 100 MB
    HttpError, // 4xx and 5xx, with a body that would pass for the answer and without
    Redirect,  // to another origin that serves the real answer, to itself, to a file
    Slow,      // never answers, one byte a second
};

struct Row {
    Request request;
    Group group;
};

void PrintTo(const Row &row, std::ostream *os);

struct NamedFault {
    const char *name;
    std::optional<Fault> fault; // none: the connection is refused
};

const char *requestName(Request r)
{
    switch (r) {
    case Request::Login:
        return "Login";
    case Request::VisitLogAfterLogin:
        return "VisitLogAfterLogin";
    case Request::VisitLogAtStart:
        return "VisitLogAtStart";
    case Request::Menu:
        return "Menu";
    case Request::List:
        return "List";
    case Request::TuneReply:
        return "TuneReply";
    case Request::ListReply:
        return "ListReply";
    case Request::TrackReply:
        return "TrackReply";
    case Request::ChannelStream:
        return "ChannelStream";
    case Request::Banners:
        return "Banners";
    case Request::IndexPage:
        return "IndexPage";
    }
    return "?";
}

const char *groupName(Group g)
{
    switch (g) {
    case Group::Broken:
        return "Broken";
    case Group::HttpError:
        return "HttpError";
    case Group::Redirect:
        return "Redirect";
    case Group::Slow:
        return "Slow";
    }
    return "?";
}

// Where the row's request goes: the start of its target.
std::string targetOf(Request r)
{
    switch (r) {
    case Request::Login:
        return service_paths::Login;
    case Request::VisitLogAfterLogin:
    case Request::VisitLogAtStart:
        return service_paths::VisitLog;
    case Request::Menu:
        return categories::menuPath(2).toStdString();
    case Request::List:
        return categories::listPath(2).toStdString();
    case Request::TuneReply:
        return service_paths::ChannelSource;
    case Request::ListReply:
        return service_paths::TrackList;
    case Request::TrackReply:
        return service_paths::OneTrack;
    case Request::ChannelStream:
        return hotkeys::channelTable().at(0).path.toStdString();
    case Request::Banners:
        return "/mivona/banner/";
    case Request::IndexPage:
        return service_paths::BroadcastTv;
    }
    return {};
}

// A body that, were it taken for the answer, would show: an accepted
// login, a category, a list record, or a play of "/bait" on `host`.
std::string answerLike(Request r, const std::string &host)
{
    switch (r) {
    case Request::Login:
    case Request::VisitLogAfterLogin:
    case Request::VisitLogAtStart:
        return "  ok";
    case Request::Menu:
        return "가짜 분류  ;\r\n";
    // Under the first category of the service's menu.
    case Request::List:
        return "한국 영화#<br>\r\n가짜 방송;<br>\r\nhttp://" + host + "/bait.asfM티$<br>\r\n";
    case Request::TuneReply:
        return "mms://" + host + "/baitxxxMxxx티xxx";
    case Request::ListReply:
        return "가짜 곡;bait$xx";
    case Request::TrackReply:
        return "bait"; // the music prefix before, ".wma" after
    case Request::ChannelStream:
    case Request::Banners:
    case Request::IndexPage:
        return "<html><body>not what was asked</body></html>";
    }
    return {};
}

// A refused connection needs the whole service (or channel host) gone:
// only where the request is the first the row makes there.
bool canBeRefused(Request r)
{
    return r == Request::Login || r == Request::VisitLogAtStart || r == Request::Menu || r == Request::ChannelStream;
}

QList<NamedFault> faultsOf(const Row &row, const QString &elsewhere, const QString &self, const QString &host)
{
    const std::string body = answerLike(row.request, host.toStdString());
    switch (row.group) {
    case Group::Broken: {
        QList<NamedFault> faults;
        if (canBeRefused(row.request))
            faults.append({"refused", std::nullopt});
        faults.append({{"reset", Fault::reset()}, {"garbage", Fault::garbage()}, {"100 MB", Fault::huge()}});
        return faults;
    }
    case Group::HttpError:
        return {{"400 with a body", Fault::error(400, body)},
                {"403", Fault::error(403)},
                {"404 with a body", Fault::error(404, body)},
                {"500 with a body", Fault::error(500, body)},
                {"503", Fault::error(503)}};
    case Group::Redirect:
        return {{"to another origin", Fault::redirect(elsewhere.toStdString() + '*')},
                {"to itself", Fault::redirect(self.toStdString() + '*')},
                {"to a file", Fault::redirect("file:///etc/passwd")}};
    case Group::Slow:
        return {{"hang", Fault::hang()}, {"drip", Fault::drip()}};
    }
    return {};
}

void PrintTo(const Row &row, std::ostream *os) { *os << requestName(row.request) << ' ' << groupName(row.group); }

class HostileService : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        hostile = std::make_unique<test::HostileServer>(service.port(), 30);
        // Another origin with the real answers: a redirect there must not
        // be followed by the program's own fetches.
        elsewhere = std::make_unique<test::HostileServer>(service.port(), 30);
        real = std::make_unique<test::RealWindows>(hostile->url(""), hostile->hostPort());
        Settings &s = real->context.settings;
        s.connectTimeoutSeconds = ConnectTimeout;
        s.fetchTimeoutSeconds = FetchTimeout;
        s.protocolTimeoutSeconds = ProtocolTimeout;
        s.maxReplyBytes = MaxReply;
        real->remakeComponents();
        forms = real->forms.get();
        ticks.setInterval(50);
        QObject::connect(&ticks, &QTimer::timeout, &ticks, [this] { ++ticked; });
        ticks.start();
    }

    // Applies `f` to the row's request: the server's fault for its target,
    // or, for a refused connection, the service and channel host moved to a
    // port where nothing listens.
    void apply(const NamedFault &f)
    {
        hostile->clearFaults();
        Settings &s = real->context.settings;
        s.service = hostile->url("");
        s.channelHost = hostile->hostPort();
        if (!f.fault) {
            s.service = closed.url("");
            s.channelHost = QStringLiteral("127.0.0.1:%1").arg(closed.port());
            return;
        }
        hostile->on(targetOf(GetParam().request), *f.fault);
        // A client of another protocol sends no request head to match.
        if (GetParam().request == Request::ChannelStream)
            hostile->otherwise(*f.fault);
    }

    // Runs `action` (a click, or a call as the member's action makes it),
    // then the event loop until `done` holds (what the handler leads to), at
    // most `boundMs` from the start of `action`; says how long that took, and
    // checks that the event loop ran meanwhile when it took long.
    //
    // The wait is QTest::qWaitFor's, which also deletes what was deleted
    // later, as the program's event loop does: a window the test unloads
    // itself (the main window, between two logins) goes then, and does not
    // outlive its registry with its timers running into the next row.
    qint64 timed(const std::function<void()> &action, const std::function<bool()> &done, qint64 boundMs)
    {
        ticked = 0;
        QElapsedTimer t;
        t.start();
        action();
        const bool held = QTest::qWaitFor(done, static_cast<int>(std::max<qint64>(0, boundMs - t.elapsed())));
        const qint64 ms = t.elapsed();
        EXPECT_TRUE(held) << "the handler had not come to its outcome after " << ms << " ms";
        if (ms > 1000) {
            EXPECT_GE(ticked, ms / 50 / 4) << "the event loop stood still for most of " << ms << " ms";
        }
        return ms;
    }

    // The browser's tree is being filled: the busy pointer is over it (from
    // the click that asks for its pages until they are in) or, for a longer
    // wait, the loading line.
    static bool treeLoading(TreeView *tree)
    {
        const QWidget *viewport = tree->viewport();
        return (viewport->testAttribute(Qt::WA_SetCursor) && viewport->cursor().shape() == Qt::WaitCursor)
            || tree->isLoadingNoticeShown();
    }
    // A click on a tree category of the panel, until the tree has what its
    // pages gave; how long that took.
    qint64 timedTreeClick(frmRemocon *panel, qint16 index, qint64 boundMs)
    {
        return timed([&] { click(panel->imgCN[index]); }, [&] { return !treeLoading(forms->frmDown()->TreeView1); },
                     boundMs);
    }

    QByteArray bytesOf(const QString &name) const
    {
        QFile f(real->context.settings.dataFile(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(real->context.settings.dataFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The fetch rows' bound: one fetch's connect and total time-outs.
    static constexpr qint64 fetchBoundMs() { return (ConnectTimeout + FetchTimeout) * 1000 + SlackMs; }

    // A click on a face of the panel, as the member gives it.
    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    QString serviceUrl(const QString &path) const { return service.address() + path; }

    // For a failure's message: the browser's page, its address and its start.
    std::string pageShown()
    {
        auto text = std::make_shared<QString>();
        forms->frmDown()->WebBrowser1->documentText([text](const QString &d) { *text = d; });
        waitFor([&] { return !text->isEmpty(); }, 5000);
        return "\nshown: " + forms->frmDown()->WebBrowser1->LocationURL().toStdString() + "\n"
            + text->left(120).toStdString();
    }
    // The main window and the panel on the screen, as the login leaves them.
    frmRemocon *showPanel()
    {
        forms->frmMain1()->show();
        frmRemocon *panel = forms->frmRemocon();
        panel->show();
        return panel;
    }
    // The first built-in channel, as its key plays it.
    void zap()
    {
        forms->frmMain1()->PlayCH(
            {hotkeys::channelAddress(hotkeys::channelTable().at(0), real->context.settings.channelHost)});
    }
    bool playing() const
    {
        return forms->isLoaded(Form::frmWM) && forms->frmWM()->MediaPlayer1->PlayState() == MediaPlayerControl::Playing;
    }

    void runLogin(const QList<NamedFault> &faults);
    void runVisitLogAfterLogin(const QList<NamedFault> &faults);
    void runVisitLogAtStart(const QList<NamedFault> &faults);
    void runCategory(const QList<NamedFault> &faults, bool menuFails);
    void runCommandPage(const QList<NamedFault> &faults);
    void runChannelStream(const QList<NamedFault> &faults);
    void runBanners(const QList<NamedFault> &faults);
    void runIndexPage(const QList<NamedFault> &faults);

    test::LocalService service;
    test::ClosedPort closed;
    std::unique_ptr<test::HostileServer> hostile;
    std::unique_ptr<test::HostileServer> elsewhere;
    std::unique_ptr<test::RealWindows> real;
    Forms *forms = nullptr;
    QTimer ticks;
    int ticked = 0;
    QStringList completed; // the browser's completed navigations
};

// A record that names someone else and does not log in by itself, with a
// second record after it that nothing may touch.
QByteArray otherMembersFile()
{
    QByteArray bytes = startup::writeRecord({}, startup::recordFor(QStringLiteral("다른회원"), 'N', "CP949"));
    return bytes + QByteArray("second record, kept as it is");
}

// The login fails with the one message for a service that cannot be
// reached; the window stays with what was typed, answers the next key, and
// the saved login is untouched.
void HostileService::runLogin(const QList<NamedFault> &faults)
{
    write(QStringLiteral("\\login"), otherMembersFile());
    const QByteArray before = bytesOf(QStringLiteral("\\login"));
    frmLogin *login = forms->frmLogin();
    login->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(login));
    for (const NamedFault &f : faults) {
        SCOPED_TRACE(f.name);
        apply(f);
        real->messageBox.shown.clear();
        login->txtUserName->setText(QStringLiteral("demo"));
        login->txtPassword->setText(QStringLiteral("mivona123"));
        // The message box shown, and the attempt over (a press now starts
        // the next one).
        const qint64 ms =
            timed([&] { click(login->cmdOK); },
                  [&] { return !real->messageBox.shown.isEmpty() && !login->tasks().isBusy(); }, fetchBoundMs());
        EXPECT_LE(ms, fetchBoundMs());
        EXPECT_EQ(real->messageBox.shown, QStringList{QString::fromUtf8(ServiceUnreachable)});
        ASSERT_TRUE(forms->isShown(Form::frmLogin));
        EXPECT_FALSE(forms->isShown(Form::frmMain1));
        EXPECT_EQ(login->txtUserName->text(), QStringLiteral("demo"));
        QTest::keyClicks(login->txtUserName, QStringLiteral("x"));
        EXPECT_EQ(login->txtUserName->text(), QStringLiteral("demox"));
        EXPECT_EQ(bytesOf(QStringLiteral("\\login")), before);
    }
}

// An accepted login goes on to the main window whatever its visit log
// meets, and saves the member's record once, whole.
void HostileService::runVisitLogAfterLogin(const QList<NamedFault> &faults)
{
    write(QStringLiteral("\\login"), otherMembersFile());
    const QByteArray saved =
        startup::writeRecord(otherMembersFile(), startup::recordFor(QStringLiteral("demo"), 'N', "CP949"));
    for (const NamedFault &f : faults) {
        SCOPED_TRACE(f.name);
        apply(f);
        real->messageBox.shown.clear();
        forms->unload(Form::frmMain1);
        frmLogin *login = forms->frmLogin();
        login->show();
        login->txtUserName->setText(QStringLiteral("demo"));
        login->txtPassword->setText(QStringLiteral("mivona123"));
        const int visits = hostile->requestsTo(targetOf(Request::VisitLogAfterLogin));
        // The login window gone and the main window shown: the handler's
        // last steps.
        const qint64 ms = timed([&] { click(login->cmdOK); },
                                [&] { return forms->isShown(Form::frmMain1) && !forms->isLoaded(Form::frmLogin); },
                                2 * fetchBoundMs());
        EXPECT_LE(ms, 2 * fetchBoundMs());
        EXPECT_GT(hostile->requestsTo(targetOf(Request::VisitLogAfterLogin)), visits);
        EXPECT_EQ(real->messageBox.shown, QStringList());
        EXPECT_FALSE(forms->isLoaded(Form::frmLogin));
        EXPECT_TRUE(forms->isShown(Form::frmMain1));
        EXPECT_EQ(bytesOf(QStringLiteral("\\login")), saved);
    }
}

// The automatic login starts the program whatever its visit log meets and
// leaves the saved login as it is.
void HostileService::runVisitLogAtStart(const QList<NamedFault> &faults)
{
    const QByteArray record = startup::writeRecord({}, startup::recordFor(QStringLiteral("demo"), 'Y', "CP949"));
    write(QStringLiteral("\\login"), record);
    for (const NamedFault &f : faults) {
        SCOPED_TRACE(f.name);
        apply(f);
        forms->unload(Form::frmMain1);
        // The start-up window gone and the main window shown: its load's
        // last steps.
        const qint64 ms =
            timed([&] { forms->window(Form::frmspl); },
                  [&] { return forms->isShown(Form::frmMain1) && !forms->isLoaded(Form::frmspl); }, fetchBoundMs());
        EXPECT_LE(ms, fetchBoundMs());
        EXPECT_TRUE(forms->isShown(Form::frmMain1));
        EXPECT_FALSE(forms->isShown(Form::frmLogin));
        EXPECT_EQ(real->messageBox.shown, QStringList());
        EXPECT_EQ(bytesOf(QStringLiteral("\\login")), record);
    }
}

// A tree category whose menu fails shows an empty tree (the list's
// programmes have no category to go under); one whose list fails shows the
// categories alone. The panel answers the next click with a full tree.
void HostileService::runCategory(const QList<NamedFault> &faults, bool menuFails)
{
    CurlTransfer direct(CurlOptions{});
    const qsizetype categories = categories::menuNames(direct.get(serviceUrl(categories::menuPath(2))).text).size();
    ASSERT_GT(categories, 0);
    frmRemocon *panel = showPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    for (const NamedFault &f : faults) {
        SCOPED_TRACE(f.name);
        apply(f);
        const qint64 ms = timedTreeClick(panel, 2, 2 * fetchBoundMs());
        EXPECT_LE(ms, 2 * fetchBoundMs());
        frmDown *down = forms->frmDown();
        EXPECT_TRUE(down->isVisible());
        EXPECT_FALSE(down->TreeView1->isHidden());
        EXPECT_EQ(down->TreeView1->count(), menuFails ? 0 : categories);
    }
    hostile->clearFaults();
    real->context.settings.service = hostile->url("");
    click(panel->imgCN[2]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !treeLoading(forms->frmDown()->TreeView1); },
                                static_cast<int>(2 * fetchBoundMs())));
    EXPECT_GT(forms->frmDown()->TreeView1->count(), categories);
}

// A command page whose reply fails does nothing it would do with the
// reply: no channel, no track plays, and the jukebox's list file keeps its
// bytes (its entries as they were). A tuned page still goes back to its
// index.
void HostileService::runCommandPage(const QList<NamedFault> &faults)
{
    const Request request = GetParam().request;
    const QList<jukebox::Entry> entries = {{QStringLiteral("mms://127.0.0.1/music/a.wma"), QStringLiteral("첫 곡")},
                                           {QStringLiteral("mms://127.0.0.1/music/b.wma"), QStringLiteral("둘째 곡")}};
    write(QStringLiteral("\\music"), jukebox::listFileBytes(entries, 6, "CP949"));
    const QByteArray music = bytesOf(QStringLiteral("\\music"));
    const std::string page = request == Request::TuneReply ? std::string(service_paths::ChannelPage) + "?ch=kbs1"
        : request == Request::ListReply ? std::string(service_paths::TrackJukeboxPage) + "?lists=k1-&sel=1"
                                        : std::string(service_paths::PlayTrackPage) + "?list=k1&sel=1";
    forms->frmMain1()->show();
    forms->frmRemocon()->show();
    forms->frmRemocon()->imgCN_Click(0);
    frmDown *down = forms->frmDown();
    QObject::connect(down->WebBrowser1, &WebBrowserControl::NavigateComplete2, down,
                     [this](const QString &u) { completed.append(u); });
    ASSERT_TRUE(
        waitFor([&] { return down->WebBrowser1->LocationURL().endsWith(QStringLiteral("/new_brod.html")); }, 20000));
    for (const NamedFault &f : faults) {
        SCOPED_TRACE(f.name);
        apply(f);
        const int asked = hostile->requestsTo(targetOf(request));
        QElapsedTimer t;
        t.start();
        ticked = 0;
        ASSERT_TRUE(
            waitFor([&] { return !completed.isEmpty() && completed.last().endsWith(QStringLiteral("/new_brod.html")); },
                    20000));
        completed.clear();
        down->WebBrowser1->Navigate(hostile->url(page));
        // The commands run when the page's text comes, as a task of the
        // browser: the request is seen when it is sent, and what the reply
        // leads to (or must not) comes once the task is done.
        ASSERT_TRUE(waitFor([&] { return hostile->requestsTo(targetOf(request)) > asked; }, 20000))
            << hostile->requests().join(QLatin1Char('\n')).toStdString() << pageShown();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !down->tasks().isBusy(); }, static_cast<int>(fetchBoundMs() + 5000)))
            << "the page's commands still wait after " << t.elapsed() << " ms";
        if (request == Request::TuneReply) {
            EXPECT_TRUE(waitFor(
                [&] { return down->WebBrowser1->LocationURL().endsWith(QStringLiteral("/new_brod.html")); }, 20000))
                << down->WebBrowser1->LocationURL().toStdString();
            EXPECT_FALSE(down->Text1->text().isEmpty()) << "the channel's title is shown before its reply";
        }
        QTest::qWait(300);
        EXPECT_LE(t.elapsed(), fetchBoundMs() + 5000);
        EXPECT_GT(ticked, 0);
        EXPECT_FALSE(forms->isLoaded(Form::frmWM)
                     && forms->frmWM()->MediaPlayer1->PlayState() != MediaPlayerControl::Stopped)
            << "a failed reply started playback";
        EXPECT_EQ(bytesOf(QStringLiteral("\\music")), music);
        if (request == Request::ListReply) {
            EXPECT_EQ(forms->frmJuke()->entries(), entries);
        }
        // Back at the index for the next fault.
        hostile->clearFaults();
        down->WebBrowser1->Navigate(hostile->url(service_paths::BroadcastTv));
        ASSERT_TRUE(waitFor([&] { return down->WebBrowser1->LocationURL().endsWith(QStringLiteral("/new_brod.html")); },
                            20000));
    }
}

// A channel whose stream fails on every protocol of the rollover closes its
// player window within the protocols' time-outs, a stream that trickles in
// included; one redirected to another server plays from there. Either way
// the next zap plays.
void HostileService::runChannelStream(const QList<NamedFault> &faults)
{
    frmMain1 *main = forms->frmMain1();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    const hotkeys::Channel &channel = hotkeys::channelTable().at(0);
    const auto playing = [this] { return this->playing(); };
    // Each protocol of the rollover, then the stream's own network wait.
    const int boundMs = (3 * ProtocolTimeout + ConnectTimeout + FetchTimeout) * 1000 + 2 * SlackMs;
    for (const NamedFault &f : faults) {
        SCOPED_TRACE(f.name);
        apply(f);
        const int asked = hostile->requestsTo(channel.path.toStdString());
        QElapsedTimer t;
        t.start();
        ticked = 0;
        zap();
        ASSERT_TRUE(forms->isShown(Form::frmWM));
        const QLatin1String name(f.name);
        if (name == QLatin1String("to another origin")) {
            EXPECT_TRUE(waitFor(playing, boundMs));
        } else {
            // Gone from the screen: the registry may make it anew, hidden,
            // when another window asks after it.
            EXPECT_TRUE(waitFor([&] { return !forms->isShown(Form::frmWM); }, boundMs))
                << "the failed channel's window stays";
            EXPECT_TRUE(waitFor([&] { return !forms->isShown(Form::frmWeb); }, 2000))
                << "the banner stays over no video";
            if (f.fault) {
                EXPECT_GE(hostile->requestsTo(channel.path.toStdString()) - asked, 2)
                    << "the rollover tried one protocol only";
            }
        }
        if (t.elapsed() > 500) {
            EXPECT_GT(ticked, 0);
        }
        EXPECT_TRUE(forms->isShown(Form::frmMain1));
    }
    hostile->clearFaults();
    real->context.settings.channelHost = hostile->hostPort();
    zap();
    EXPECT_TRUE(waitFor(playing, 20000));
}

// The banner pages are shown in web views and fetched by the web engine:
// whatever they meet, the panel answers a category click with its tree,
// a channel plays with the banner shown over its start, and no view shows
// a local file.
void HostileService::runBanners(const QList<NamedFault> &faults)
{
    forms->frmMain1()->show();
    for (const NamedFault &f : faults) {
        SCOPED_TRACE(f.name);
        apply(f);
        forms->unload(Form::frmRemocon);
        frmRemocon *panel = forms->frmRemocon();
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        ASSERT_TRUE(waitFor([&] { return hostile->requestsTo(service_paths::PanelBanner) > 0; }, 10000));
        zap();
        EXPECT_TRUE(waitFor([this] { return playing(); }, 20000));
        const qint64 ms = timedTreeClick(panel, 2, 2 * fetchBoundMs());
        EXPECT_LE(ms, 2 * fetchBoundMs());
        EXPECT_GT(forms->frmDown()->TreeView1->count(), 0);
        for (Form form : {Form::frmRemocon, Form::frmWeb}) {
            if (forms->isLoaded(form)) {
                for (auto *view : forms->window(form)->findChildren<WebBrowserControl *>())
                    EXPECT_FALSE(view->LocationURL().startsWith(QStringLiteral("file:")))
                        << view->LocationURL().toStdString();
            }
        }
    }
}

// A web category whose page fails shows no page of its own and runs no
// command; the panel answers the next click, a tree category, with its tree.
void HostileService::runIndexPage(const QList<NamedFault> &faults)
{
    frmRemocon *panel = showPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    for (const NamedFault &f : faults) {
        SCOPED_TRACE(f.name);
        apply(f);
        const int asked = hostile->requestsTo(targetOf(Request::IndexPage));
        click(panel->imgCN[0]);
        frmDown *down = forms->frmDown();
        EXPECT_TRUE(down->isVisible());
        ASSERT_TRUE(waitFor([&] { return hostile->requestsTo(targetOf(Request::IndexPage)) > asked; }, 10000));
        QTest::qWait(500);
        EXPECT_FALSE(down->WebBrowser1->LocationURL().startsWith(QStringLiteral("file:")))
            << down->WebBrowser1->LocationURL().toStdString();
        const qint64 ms = timedTreeClick(panel, 2, 2 * fetchBoundMs());
        EXPECT_LE(ms, 2 * fetchBoundMs());
        EXPECT_FALSE(down->TreeView1->isHidden());
        EXPECT_GT(down->TreeView1->count(), 0);
        EXPECT_EQ(hostile->requestsTo(targetOf(Request::TuneReply)), 0) << "a command ran from a page that failed";
    }
}

TEST_P(HostileService, WindowsStayUsableAndNothingIsLost)
{
    const Row row = GetParam();
    const QList<NamedFault> faults = faultsOf(row, elsewhere->url(""), hostile->url(""), hostile->hostPort());
    switch (row.request) {
    case Request::Login:
        runLogin(faults);
        break;
    case Request::VisitLogAfterLogin:
        runVisitLogAfterLogin(faults);
        break;
    case Request::VisitLogAtStart:
        runVisitLogAtStart(faults);
        break;
    case Request::Menu:
        runCategory(faults, true);
        break;
    case Request::List:
        runCategory(faults, false);
        break;
    case Request::TuneReply:
    case Request::ListReply:
    case Request::TrackReply:
        runCommandPage(faults);
        break;
    case Request::ChannelStream:
        runChannelStream(faults);
        break;
    case Request::Banners:
        runBanners(faults);
        break;
    case Request::IndexPage:
        runIndexPage(faults);
        break;
    }
    // The program's own fetches follow no redirect out of the service; the
    // web engine and the player may (a page or a stream served elsewhere).
    if (row.request != Request::ChannelStream && row.request != Request::Banners && row.request != Request::IndexPage) {
        EXPECT_EQ(elsewhere->requests(), QStringList());
    }
    // Nothing of an error page or of a refused redirect was played.
    EXPECT_EQ(hostile->requestsTo("/bait"), 0);
    EXPECT_EQ(hostile->requestsTo("/music/bait"), 0);
}

// The hostile server itself, as a plain fetch sees it: each fault fails
// the fetch the way it says (so that a row above that passes does so for
// its fault), and what it does not fault is the service's own reply.
TEST(HostileServer, EachFaultIsWhatItSays)
{
    test::LocalService service;
    ASSERT_TRUE(service.start());
    test::HostileServer hostile(service.port(), 30);
    const struct {
        const char *name;
        Fault fault;
        const char *error; // what the fetch's error starts with
        int status;
    } cases[] = {
        {"reset", Fault::reset(), "", 0},
        {"garbage", Fault::garbage(), "", 0},
        {"100 MB", Fault::huge(), "Reply larger than", 200},
        {"404", Fault::error(404, "<html>gone</html>"), "HTTP status 404", 404},
        {"503", Fault::error(503), "HTTP status 503", 503},
        {"to another origin", Fault::redirect("http://127.0.0.1:9/*"), "Redirect to another origin refused", 302},
        {"to itself", Fault::redirect(hostile.url("*").toStdString()), "More than 5 redirects", 302},
        {"to a file", Fault::redirect("file:///etc/passwd"), "Redirect to another origin refused", 302},
        {"hang", Fault::hang(), "Timeout was reached", 0},
        {"drip", Fault::drip(), "Timeout was reached", 0},
    };
    CurlTransfer fetch(CurlOptions{1, 2, MaxReply, "CP949"});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        hostile.clearFaults();
        hostile.on("/x", c.fault);
        const FetchResult r = fetch.get(hostile.url("/x"));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith(QLatin1String(c.error))) << r.error.toStdString();
        EXPECT_EQ(r.httpStatus, c.status);
    }
    // 100 MB were on their way, not held: the fetch stopped at its cap.
    EXPECT_GE(hostile.hugeBytesSent(), MaxReply);
    EXPECT_LT(hostile.hugeBytesSent(), test::HostileServer::HugeBytes);
    // Relayed: the service's page, the fault of a longer prefix elsewhere.
    hostile.clearFaults();
    hostile.on(std::string(service_paths::BroadcastTv) + "?", Fault::reset());
    const FetchResult page = fetch.get(hostile.url(service_paths::BroadcastTv));
    ASSERT_TRUE(page.ok) << page.error.toStdString();
    EXPECT_EQ(page.text, fetch.get(service.address() + QLatin1String(service_paths::BroadcastTv)).text);
    EXPECT_FALSE(fetch.get(hostile.url(std::string(service_paths::BroadcastTv) + "?a")).ok);
}

QList<Row> everyRow()
{
    QList<Row> rows;
    for (Request r : {Request::Login, Request::VisitLogAfterLogin, Request::VisitLogAtStart, Request::Menu,
                      Request::List, Request::TuneReply, Request::ListReply, Request::TrackReply,
                      Request::ChannelStream, Request::Banners, Request::IndexPage})
        for (Group g : {Group::Broken, Group::HttpError, Group::Redirect, Group::Slow})
            rows.append({r, g});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryRequest, HostileService, ::testing::ValuesIn(everyRow()), [](const auto &info) {
    return std::string(requestName(info.param.request)) + '_' + groupName(info.param.group);
});

} // namespace
