// A service that takes a request and never answers it, in front of the real
// windows with the real components (curl, mpv, the web engine) under a real
// window manager, with the pointer and the keys given through the X server.
// The program's fetches wait with long time-outs (a minute), so that what
// happens within a few seconds is the program's own doing: a held fetch
// never holds the member back, and a fetch whose window goes is stopped at
// once, its connection closed by the program and its rest never run.
#include "FormHelpers.h"
#include "HostileServer.h"
#include "LocalService.h"
#include "Printers.h"
#include "RealProgram.h"
#include "Wait.h"
#include "WindowManager.h"
#include "WindowsUnderWm.h"
#include "browse/CategoryPages.h"
#include "browse/LinkCommands.h"
#include "browse/TreeView.h"
#include "browse/frmDown.h"
#include "browse/frmDown2.h"
#include "components/MediaPlayerControl.h"
#include "components/WebBrowserControl.h"
#include "components/curl/CurlGlobal.h"
#include "components/curl/CurlTransfer.h"
#include "jukebox/ListFile.h"
#include "jukebox/frmJuke.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWM.h"
#include "protocol/ServicePaths.h"
#include "remote/frmRemocon.h"
#include "startup/SavedLogin.h"
#include "startup/frmLoding.h"
#include "startup/frmLogin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <xcb/xcb.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace mivona;
using namespace mivona::test;
using namespace std::chrono_literals;

namespace {

// The program's fetch time-outs here, seconds: far beyond every wait below,
// so that nothing the tests see is a time-out.
constexpr int FetchTimeout = 60;
// How long the hostile server holds a request it never answers before it
// closes the connection itself (the service giving up at last); long
// enough for any test unless the test says otherwise.
constexpr int HoldForAWhile = 120;
// A wait that separates "at once" from "after a time-out".
constexpr int Soon = 5000;

const std::string LoginPath = service_paths::Login;
const std::string VisitLogPath = service_paths::VisitLog;
const std::string TunePath = service_paths::ChannelSource;
const std::string ListReplyPath = service_paths::TrackList;

// One X connection's worth of a window manager request: _NET_CLOSE_WINDOW,
// which a frame's close button or Alt + F4 sends; openbox passes it to the
// program as WM_DELETE_WINDOW.
bool closeByTheWindowManager(const QWidget *w)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    bool sent = false;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        static const char name[] = "_NET_CLOSE_WINDOW";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        if (atom) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = static_cast<xcb_window_t>(xid(w));
            event.type = atom->atom;
            event.data.data32[0] = XCB_CURRENT_TIME;
            event.data.data32[1] = 2; // asked for by the member (a pager, a task bar)
            xcb_generic_error_t *error = xcb_request_check(
                c,
                xcb_send_event_checked(c, 0, root,
                                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                       reinterpret_cast<const char *>(&event)));
            sent = !error;
            std::free(error);
            std::free(atom);
        }
    }
    xcb_disconnect(c);
    return sent;
}

// The local ports of this process's established TCP connections to
// 127.0.0.1:`port`, as the kernel has them: a port that leaves the set is a
// connection this process closed (or lost).
QSet<int> openConnectionsTo(int port)
{
    QSet<QByteArray> sockets; // "socket:[inode]" of this process's descriptors
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[128];
        const ssize_t n = ::readlink(fds.filePath(fd).toLocal8Bit().constData(), target, sizeof target);
        if (n > 0)
            sockets.insert(QByteArray(target, static_cast<qsizetype>(n)));
    }
    QSet<int> ports;
    QFile table(QStringLiteral("/proc/self/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return ports;
    table.readLine(); // the heading
    while (!table.atEnd()) {
        // sl local remote state queues timer retransmits uid timeout inode ...
        const QList<QByteArray> f = table.readLine().simplified().split(' ');
        if (f.size() < 10 || f[3] != "01") // 01: established
            continue;
        const QList<QByteArray> local = f[1].split(':');
        const QList<QByteArray> remote = f[2].split(':');
        if (local.size() != 2 || remote.size() != 2 || remote[0] != "0100007F" || remote[1].toInt(nullptr, 16) != port)
            continue;
        if (sockets.contains("socket:[" + f[9] + ']'))
            ports.insert(local[1].toInt(nullptr, 16));
    }
    return ports;
}

// A click where a member clicks: the pointer onto the point, then the
// button. The pointer comes in steps, each seen by the program before the
// next (Qt keeps only the last of the moves it finds queued, and drops a
// move to where it saw the pointer last, which may be where the test
// before clicked): a face under the pointer lights before the press.
bool clickAt(QPoint global)
{
    for (const QPoint step : {QPoint(3, 2), QPoint(1, 0), QPoint(0, 0)}) {
        if (!pointerTo(global + step))
            return false;
        settle(50);
    }
    settle(150);
    return xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// The middle of a rectangle of `w`'s skin given in twips, on the screen.
QPoint skinPoint(const QWidget *w, QRect twips)
{
    return onTheScreen(w, QPoint(twips.center().x() / 15, twips.center().y() / 15));
}

// The faces of the panel and the browsers, twips.
const QRect CategoryFaces[] = {{255, 900, 570, 255},  {930, 900, 525, 255},  {1545, 900, 600, 255},
                               {255, 1320, 570, 255}, {930, 1320, 525, 255}, {1545, 1320, 600, 255},
                               {405, 1575, 720, 345}, {1230, 1575, 750, 345}};
const QRect OpenJukeboxFace(780, 3270, 855, 360);
const QRect CollapseFace(3930, 3465, 240, 120); // frmDown
const QRect ExpandFace(3945, 240, 195, 120);    // frmDown2

// A tree category as the service's own pages give it.
struct Category {
    QStringList names;
    QList<categories::ProgrammeRecord> records;
};

Category categoryOf(const QString &service, int index)
{
    CurlTransfer direct{CurlOptions{}};
    return {categories::menuNames(direct.get(service + categories::menuPath(index)).text),
            categories::listRecords(direct.get(service + categories::listPath(index)).text)};
}

// Whether the tree holds exactly the category's nodes.
bool treeShows(const TreeView *tree, const Category &c)
{
    if (tree->count() != c.names.size() + c.records.size())
        return false;
    for (const QString &name : c.names)
        if (!tree->node(name))
            return false;
    for (const categories::ProgrammeRecord &r : c.records)
        if (!tree->node(r.key))
            return false;
    return true;
}

// The local service and one window manager for every test of the file:
// started anew between suites, openbox can leave the next window unmapped.
test::LocalService *service = nullptr;
WindowManager *wm = nullptr;

class ServiceAndWindowManager final : public ::testing::Environment {
public:
    void SetUp() override
    {
        service = new test::LocalService;
        started = service->start();
        wm = new WindowManager;
    }
    void TearDown() override
    {
        delete wm;
        wm = nullptr;
        delete service;
        service = nullptr;
    }
    static inline bool started = false;
};
[[maybe_unused]] const ::testing::Environment *const serviceAndWindowManager =
    ::testing::AddGlobalTestEnvironment(new ServiceAndWindowManager);

// The program's windows against a hostile server that relays every request
// to the local service but those it is told to hold; the channels and the
// music streams come from the service directly.
class HangingFetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ServiceAndWindowManager::started) << "the local service did not start";
        ASSERT_TRUE(wm->isRunning()) << wm->problem().toStdString();
    }

    void TearDown() override
    {
        // A check that failed halfway leaves no key down for the next test.
        xdotool({QStringLiteral("keyup"), QStringLiteral("space+Right+ctrl+alt+m+2+x")});
    }

    // `holdSeconds`: how long the server holds a request it never answers.
    void startProgram(int holdSeconds = HoldForAWhile)
    {
        heldSeconds = holdSeconds;
        hostile = std::make_unique<test::HostileServer>(service->port(), holdSeconds);
        real = std::make_unique<test::RealWindows>(hostile->url(""), service->hostPort());
        real->context.settings.connectTimeoutSeconds = FetchTimeout;
        real->context.settings.fetchTimeoutSeconds = FetchTimeout;
        real->remakeComponents();
        forms = real->forms.get();
    }

    // The main window with the panel and the bar, as the login leaves them,
    // the panel's banner loaded.
    void showMain()
    {
        // The pointer away from where the windows come up, so that it lights nothing.
        ASSERT_TRUE(pointerTo(QPoint(1270, 1010)));
        main = forms->frmMain1();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(forms->frmRemocon()));
        ASSERT_TRUE(waitFor([&] { return hostile->requestsTo(service_paths::PanelBanner) > 0; }, 10000));
        settle(500);
    }

    // --- the request the server holds --------------------------------------

    // The server holds the requests to `target` from now on.
    void hold(const std::string &target)
    {
        heldTarget = target;
        hostile->on(target, Fault::hang());
    }
    // Before the action that sends the held request.
    void expectRequest()
    {
        asked = hostile->requestsTo(heldTarget);
        connectionsBefore = openConnectionsTo(hostile->port());
        heldConnections.clear();
    }
    // Waits until the server holds it, and notes its connection.
    bool held(int ms = 15000)
    {
        if (!waitFor([&] { return hostile->requestsTo(heldTarget) > asked; }, ms))
            return false;
        heldAt.start();
        return waitFor(
            [&] {
                heldConnections = openConnectionsTo(hostile->port()) - connectionsBefore;
                return !heldConnections.isEmpty();
            },
            2000);
    }
    bool heldConnectionOpen() const { return openConnectionsTo(hostile->port()).intersects(heldConnections); }
    static bool fetchRuns() { return !waitForFetchThreads(0ms); }
    std::string requestLog() const { return hostile->requests().join(QLatin1Char('\n')).toStdString(); }

    // The held request still waits: asked once, its connection open, its
    // fetch running.
    void expectPending()
    {
        EXPECT_EQ(hostile->requestsTo(heldTarget), asked + 1) << requestLog();
        EXPECT_TRUE(heldConnectionOpen()) << "the held request's connection was closed";
        EXPECT_TRUE(fetchRuns()) << "no fetch runs any more";
    }
    // Its transfer was stopped at once: the program closed the connection
    // (before the server would have) and no fetch runs any more.
    void expectStopped()
    {
        EXPECT_TRUE(waitFor([&] { return !heldConnectionOpen(); }, 3000)) << "the held request's connection stays open";
        EXPECT_LT(heldAt.elapsed(), heldSeconds * 1000)
            << "checked after the server closed it itself: this proves nothing";
        EXPECT_TRUE(waitForFetchThreads(2s)) << "a fetch still runs";
    }

    // --- the member's actions ------------------------------------------------

    bool clickCategory(int index) { return clickAt(skinPoint(forms->frmRemocon(), CategoryFaces[index])); }
    // A tree category pressed while the server holds its menu page, until
    // the server holds the request.
    void pressWithItsMenuHeld(int category)
    {
        hold(categories::menuPath(category).toStdString());
        expectRequest();
        ASSERT_TRUE(clickCategory(category));
        ASSERT_TRUE(held()) << requestLog();
    }

    // A category's index page in the browser, shown anew and with `link` in it.
    bool openIndex(int category, const QString &page, const QString &link)
    {
        frmDown *down = forms->frmDown();
        int completed = 0;
        const QMetaObject::Connection c =
            QObject::connect(down->WebBrowser1, &WebBrowserControl::NavigateComplete2, down,
                             [&](const QString &url) { completed += url.endsWith(page); });
        const bool shown = clickCategory(category) && waitFor([&] { return completed > 0; }, 15000) && pageHas(link);
        QObject::disconnect(c);
        return shown;
    }
    // Whether the browser's document holds `text` (asked until it does).
    bool pageHas(const QString &text)
    {
        // An answer may come after this returns: the flag outlives it.
        auto has = std::make_shared<bool>(false);
        return waitFor(
            [&] {
                if (!*has)
                    forms->frmDown()->WebBrowser1->documentText(
                        [has, text](const QString &doc) { *has = *has || doc.contains(text); });
                return *has;
            },
            15000);
    }
    // A click on the first link of the browser's page whose address starts
    // with `href`, scrolled into view first.
    bool clickLink(const QString &href)
    {
        WebBrowserControl *browser = forms->frmDown()->WebBrowser1;
        auto *view = qobject_cast<QWebEngineView *>(browser->widget());
        if (!view)
            view = browser->widget()->findChild<QWebEngineView *>();
        if (!view)
            return false;
        auto box = std::make_shared<std::optional<QRect>>();
        view->page()->runJavaScript(
            QStringLiteral("(function(){var a=document.querySelector('a[href^=\"%1\"]');if(!a)return [];"
                           "a.scrollIntoView({block:'center'});var r=a.getBoundingClientRect();"
                           "return [r.left,r.top,r.width,r.height];})()")
                .arg(href),
            [box](const QVariant &v) {
                const QVariantList l = v.toList();
                *box = l.size() == 4 ? QRect(l[0].toInt(), l[1].toInt(), l[2].toInt(), l[3].toInt()) : QRect();
            });
        if (!waitFor([&] { return box->has_value(); }, 5000) || (*box)->isEmpty())
            return false;
        settle(200);
        return clickAt(onTheScreen(view, (*box)->center()));
    }

    // Minimised through the window manager, then restored as a task bar
    // restores it.
    static void minimise(const QWidget *w)
    {
        ASSERT_TRUE(xdotool({QStringLiteral("windowminimize"), QString::number(xid(w))}));
        ASSERT_TRUE(
            waitFor([&] { return w->isMinimized() && WindowManager::wmState(xid(w)) == WindowManager::Iconic; }, Soon))
            << "WM_STATE " << WindowManager::wmState(xid(w));
    }
    static void restore(const QWidget *w)
    {
        ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QString::number(xid(w))}));
        ASSERT_TRUE(
            waitFor([&] { return !w->isMinimized() && WindowManager::wmState(xid(w)) == WindowManager::Normal; }, Soon))
            << "WM_STATE " << WindowManager::wmState(xid(w));
    }
    // One of the program's windows has the keyboard, as the window manager gives it.
    bool focusOnTheProgram()
    {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(xid(main))});
        return waitFor([] { return QApplication::activeWindow() != nullptr; }, 3000);
    }

    // A window that went is gone: deleted, so that nothing can use it.
    static void expectDeleted(const QPointer<QWidget> &w)
    {
        test::flushDeletes();
        EXPECT_TRUE(w.isNull());
    }

    bool playing() const
    {
        return forms->isLoaded(Form::frmWM) && forms->frmWM()->MediaPlayer1->PlayState() == MediaPlayerControl::Playing;
    }

    QByteArray fileBytes(const QString &name) const
    {
        QFile f(real->context.settings.dataFile(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile f(real->context.settings.dataFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString musicKey(const QString &name) const
    {
        return QStringLiteral("mms://") + real->context.settings.musicHost + QStringLiteral("/music/") + name
            + QStringLiteral(".wma");
    }

    int heldSeconds = HoldForAWhile;
    std::unique_ptr<test::HostileServer> hostile;
    std::unique_ptr<test::RealWindows> real;
    Forms *forms = nullptr;
    frmMain1 *main = nullptr;

    std::string heldTarget;
    int asked = 0;
    QSet<int> connectionsBefore;
    QSet<int> heldConnections;
    QElapsedTimer heldAt;
};

} // namespace

// While a tree category's menu page is held, the member's keys take effect
// at once: a channel key plays its channel, Space + Right moves the main
// window and Ctrl + 2 lays it out at 1.3, each while the tree still says it
// loads and its request still waits. The registry going with the request
// still held stops its transfer.
TEST_F(HangingFetch, KeysZapMoveAndResizeWhileATreeCategoryIsHeld)
{
    startProgram();
    ASSERT_NO_FATAL_FAILURE(showMain());
    ASSERT_NO_FATAL_FAILURE(pressWithItsMenuHeld(2));
    TreeView *tree = forms->frmDown()->TreeView1;
    ASSERT_TRUE(waitFor([&] { return tree->isLoadingNoticeShown(); }, 3000));
    ASSERT_TRUE(focusOnTheProgram());
    auto stillLoading = [&](const char *after) {
        SCOPED_TRACE(after);
        expectPending();
        EXPECT_TRUE(tree->isLoadingNoticeShown());
        EXPECT_EQ(tree->count(), 0);
    };

    const qsizetype streams = service->requestLog().filter(QStringLiteral("/imbclivetv")).size();
    ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("ctrl+alt+m")));
    EXPECT_TRUE(waitFor([&] { return playing(); }, 10000)) << "the channel key played nothing";
    EXPECT_GT(service->requestLog().filter(QStringLiteral("/imbclivetv")).size(), streams);
    stillLoading("the channel key");

    const QRect at = WindowManager::onScreen(xid(main));
    ASSERT_TRUE(keys(QStringLiteral("keydown"), QStringLiteral("space")));
    ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("Right")));
    ASSERT_TRUE(keys(QStringLiteral("keyup"), QStringLiteral("space")));
    // 100 twips on the arrow's press and again on its release.
    EXPECT_TRUE(waitFor([&] { return WindowManager::onScreen(xid(main)).x() >= at.x() + 13; }, Soon))
        << ::testing::PrintToString(WindowManager::onScreen(xid(main))) << " from " << ::testing::PrintToString(at);
    stillLoading("Space + Right");

    ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("ctrl+2")));
    EXPECT_TRUE(waitFor([&] { return WindowManager::onScreen(xid(main)).size() == QSize(417, 334); }, Soon))
        << ::testing::PrintToString(WindowManager::onScreen(xid(main)));
    stillLoading("Ctrl + 2");
    test::screenshot("keys-while-a-category-is-held");

    real.reset();
    expectStopped();
}

// The same category pressed again while its menu is held asks no second
// time; another category pressed meanwhile replaces it: the tree becomes
// the other category's, the held request's connection is closed by the
// program, and when the server lets that request go at last, nothing of
// the first category follows (its list is never asked for).
TEST_F(HangingFetch, TheSameCategoryWaitsOnAndAnotherReplacesIt)
{
    startProgram(12);
    // Through the server: the programmes' addresses name the host they were asked of.
    const Category radio = categoryOf(hostile->url(""), 3);
    const Category films = categoryOf(hostile->url(""), 2);
    const int filmLists = hostile->requestsTo(categories::listPath(2).toStdString());
    ASSERT_FALSE(radio.names.isEmpty());
    ASSERT_FALSE(films.names.isEmpty());
    ASSERT_NO_FATAL_FAILURE(showMain());
    ASSERT_NO_FATAL_FAILURE(pressWithItsMenuHeld(2));
    TreeView *tree = forms->frmDown()->TreeView1;

    ASSERT_TRUE(clickCategory(2));
    settle(500);
    expectPending();
    EXPECT_TRUE(tree->isLoadingNoticeShown());

    ASSERT_TRUE(clickCategory(3));
    EXPECT_TRUE(waitFor([&] { return treeShows(tree, radio) && !tree->isLoadingNoticeShown(); }, Soon))
        << tree->count() << " nodes";
    expectStopped();

    // Past the moment the server closes the first request by itself.
    settle(static_cast<int>(heldSeconds * 1000 + 2000 - heldAt.elapsed()));
    EXPECT_EQ(hostile->requestsTo(categories::listPath(2).toStdString()), filmLists) << requestLog();
    EXPECT_TRUE(treeShows(tree, radio));
    for (const QString &name : films.names)
        EXPECT_TRUE(radio.names.contains(name) || !tree->node(name)) << name.toStdString();
    EXPECT_FALSE(tree->isLoadingNoticeShown());
}

// A tree category pressed while the browser shows a web category's page:
// the page goes, and where it was the member sees the tree saying that it
// loads, not an empty area.
TEST_F(HangingFetch, ATreeCategoryAfterAWebPageShowsThatItLoads)
{
    startProgram();
    ASSERT_NO_FATAL_FAILURE(showMain());
    ASSERT_TRUE(openIndex(0, QLatin1String(service_paths::BroadcastTv), QStringLiteral("channel.asp")));
    ASSERT_NO_FATAL_FAILURE(pressWithItsMenuHeld(2));
    frmDown *down = forms->frmDown();
    EXPECT_FALSE(down->WebBrowser1->widget()->isVisible()) << "the web page stays over the tree";
    EXPECT_TRUE(waitFor([&] { return down->TreeView1->isLoadingNoticeShown(); }, 3000))
        << "the tree is " << (down->TreeView1->isVisible() ? "shown" : "hidden") << " while it loads";
    test::screenshot("tree-category-after-a-web-page");
    expectPending();
}

namespace {

// The handlers that fetch, each with the request the server holds.
enum class Handler {
    Login,              // the login window's login
    VisitLogAfterLogin, // its visit log, the login accepted
    VisitLogAtStart,    // the visit log of the automatic login at start
    Menu,               // a tree category's menu page
    List,               // its list page, the menu shown
    TuneReply,          // a channel link's reply
    ListLoad,           // a list link's second list, the first loaded
};

const char *handlerName(Handler h)
{
    switch (h) {
    case Handler::Login:
        return "Login";
    case Handler::VisitLogAfterLogin:
        return "VisitLogAfterLogin";
    case Handler::VisitLogAtStart:
        return "VisitLogAtStart";
    case Handler::Menu:
        return "Menu";
    case Handler::List:
        return "List";
    case Handler::TuneReply:
        return "TuneReply";
    case Handler::ListLoad:
        return "ListLoad";
    }
    return "?";
}

void PrintTo(Handler h, std::ostream *os) { *os << handlerName(h); }

std::string heldTargetOf(Handler h)
{
    switch (h) {
    case Handler::Login:
        return LoginPath;
    case Handler::VisitLogAfterLogin:
    case Handler::VisitLogAtStart:
        return VisitLogPath;
    case Handler::Menu:
        return categories::menuPath(2).toStdString();
    case Handler::List:
        return categories::listPath(2).toStdString();
    case Handler::TuneReply:
        return TunePath;
    case Handler::ListLoad:
        return ListReplyPath + "?list=k2&"; // the link's first list comes
    }
    return {};
}

bool inTheMainWindow(Handler h)
{
    return h != Handler::Login && h != Handler::VisitLogAfterLogin && h != Handler::VisitLogAtStart;
}

class DuringAHeldFetch : public HangingFetch, public ::testing::WithParamInterface<Handler> {
protected:
    // Starts the row's handler as the member does, and waits until the
    // server holds its request.
    void startHandler()
    {
        const Handler h = GetParam();
        expectRequest();
        switch (h) {
        case Handler::Menu:
        case Handler::List:
            ASSERT_TRUE(clickCategory(2));
            break;
        case Handler::TuneReply:
            ASSERT_TRUE(openIndex(0, QLatin1String(service_paths::BroadcastTv), QStringLiteral("channel.asp")));
            ASSERT_TRUE(clickLink(QStringLiteral("channel.asp?ch=kbs1")));
            break;
        case Handler::ListLoad:
            ASSERT_TRUE(openIndex(6, QLatin1String(service_paths::LiveMusic), QStringLiteral("juke.asp")));
            ASSERT_TRUE(clickLink(QStringLiteral("juke.asp?lists=k1-k2-")));
            break;
        default:
            FAIL() << "not a handler of the main window";
        }
        ASSERT_TRUE(held()) << requestLog();
        // What shows while it waits.
        frmDown *down = forms->frmDown();
        switch (h) {
        case Handler::Menu:
            EXPECT_TRUE(waitFor([&] { return down->TreeView1->isLoadingNoticeShown(); }, 3000));
            break;
        case Handler::List:
            EXPECT_TRUE(waitFor([&] { return down->TreeView1->isLoadingNoticeShown(); }, 3000));
            EXPECT_EQ(down->TreeView1->count(), films.names.size());
            break;
        case Handler::TuneReply:
            EXPECT_EQ(down->Text1->text(), QStringLiteral("KBS1TV"));
            break;
        case Handler::ListLoad: {
            frmJuke *juke = forms->frmJuke();
            EXPECT_TRUE(juke->isVisible());
            EXPECT_EQ(juke->entries(), firstList);
            EXPECT_EQ(juke->Label1->text(), QStringLiteral("불러오는 중 2/2"));
            break;
        }
        default:
            break;
        }
    }
    // What stopping the handler leaves: for a list load, the list file with
    // the list that was loaded, once.
    void expectStoppedAndKept()
    {
        expectStopped();
        if (GetParam() == Handler::ListLoad) {
            EXPECT_EQ(fileBytes(QStringLiteral("\\music")), jukebox::listFileBytes(firstList, 6, "CP949"));
        }
    }

    void runStartUp();
    void runMainWindow();

    Category films;
    Category radio;
    QList<jukebox::Entry> firstList; // the list link's first list
};

// The login window or the loading window, minimised and restored through
// the window manager while its request is held: the handler waits on and
// the window answers. Closed by the window manager: the login ends there
// (no message, no main window, nothing asked again); the automatic start
// goes on, and its main window opens once the service lets the request go.
void DuringAHeldFetch::runStartUp()
{
    const Handler h = GetParam();
    const bool atStart = h == Handler::VisitLogAtStart;
    QPointer<QWidget> window;
    expectRequest();
    if (atStart) {
        writeFile(QStringLiteral("\\login"),
                  startup::writeRecord({}, startup::recordFor(QStringLiteral("demo"), 'Y', "CP949")));
        forms->window(Form::frmspl);
        window = forms->ifLoaded(Form::frmLoding);
        ASSERT_TRUE(window);
    } else {
        frmLogin *login = forms->frmLogin();
        login->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(login));
        login->txtUserName->setText(QStringLiteral("demo"));
        login->txtPassword->setText(QStringLiteral("mivona123"));
        settle(300);
        ASSERT_TRUE(clickAt(onTheScreen(login->cmdOK, login->cmdOK->rect().center())));
        window = login;
    }
    ASSERT_TRUE(held()) << requestLog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QByteArray savedLogin = fileBytes(QStringLiteral("\\login"));

    {
        SCOPED_TRACE("minimised and restored");
        ASSERT_NO_FATAL_FAILURE(minimise(window));
        ASSERT_NO_FATAL_FAILURE(restore(window));
        expectPending();
        if (auto *login = qobject_cast<frmLogin *>(window.data())) {
            ASSERT_TRUE(clickAt(onTheScreen(login->txtUserName, login->txtUserName->rect().center())));
            ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("x")));
            EXPECT_TRUE(waitFor([&] { return login->txtUserName->text() == QStringLiteral("demox"); }, Soon))
                << login->txtUserName->text().toStdString();
            ASSERT_TRUE(clickAt(onTheScreen(login->cmdOK, login->cmdOK->rect().center())));
            settle(500);
            EXPECT_EQ(hostile->requestsTo(LoginPath), 1) << "the login was sent again:\n" << requestLog();
            expectPending();
        }
    }

    SCOPED_TRACE("closed by the window manager");
    const Form form = atStart ? Form::frmLoding : Form::frmLogin;
    ASSERT_TRUE(closeByTheWindowManager(window));
    ASSERT_TRUE(waitFor([&] { return !forms->isLoaded(form); }, Soon));
    expectDeleted(window);
    if (atStart) {
        expectPending();
        ASSERT_TRUE(waitFor([&] { return forms->isShown(Form::frmMain1); }, (heldSeconds + 10) * 1000))
            << "no main window once the visit log was let go";
        EXPECT_TRUE(waitFor([&] { return forms->isShown(Form::frmRemocon) && forms->isShown(Form::frmDown2); }, Soon));
        EXPECT_TRUE(waitForFetchThreads(2s));
    } else {
        expectStopped();
        settle(300);
        EXPECT_EQ(real->messageBox.shown, QStringList());
        EXPECT_FALSE(forms->isLoaded(Form::frmMain1)) << "the main window opened for a login whose window was closed";
        EXPECT_EQ(hostile->requestsTo(LoginPath), 1) << requestLog();
    }
    EXPECT_EQ(fileBytes(QStringLiteral("\\login")), savedLogin);
}

// The main window minimised and restored through the window manager while
// the handler's request is held, the browser collapsed, the jukebox closed,
// and the main window closed by the window manager: whatever goes with the
// request's window stops its transfer at once and leaves the rest usable.
void DuringAHeldFetch::runMainWindow()
{
    const Handler h = GetParam();
    ASSERT_NO_FATAL_FAILURE(showMain());
    {
        SCOPED_TRACE("minimised and restored");
        ASSERT_NO_FATAL_FAILURE(startHandler());
        QPointer<QWidget> down = forms->frmDown();
        ASSERT_NO_FATAL_FAILURE(minimise(main));
        // Minimising takes the browser and the jukebox with it.
        expectStoppedAndKept();
        expectDeleted(down);
        ASSERT_NO_FATAL_FAILURE(restore(main));
        ASSERT_TRUE(waitFor([&] { return forms->isShown(Form::frmRemocon); }, Soon));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(forms->frmRemocon()));
        settle(300);
        // The next category is there as soon as the service answers it.
        ASSERT_TRUE(clickCategory(3));
        EXPECT_TRUE(waitFor(
            [&] { return forms->isShown(Form::frmDown) && treeShows(forms->frmDown()->TreeView1, radio); }, Soon));
    }
    {
        SCOPED_TRACE("the browser collapsed");
        ASSERT_NO_FATAL_FAILURE(startHandler());
        QPointer<QWidget> down = forms->frmDown();
        ASSERT_TRUE(clickAt(skinPoint(down, CollapseFace)));
        ASSERT_TRUE(waitFor([&] { return !forms->isLoaded(Form::frmDown) && forms->isShown(Form::frmDown2); }, Soon));
        expectStoppedAndKept();
        expectDeleted(down);
        frmDown2 *bar = forms->frmDown2();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
        settle(300);
        // Expanded again, the browser shows what it showed: the tree
        // category is asked for anew (and held again), the page is there.
        if (h == Handler::Menu || h == Handler::List)
            expectRequest();
        ASSERT_TRUE(clickAt(skinPoint(bar, ExpandFace)));
        ASSERT_TRUE(waitFor([&] { return forms->isShown(Form::frmDown); }, Soon));
        if (h == Handler::Menu || h == Handler::List) {
            EXPECT_TRUE(held()) << requestLog();
        } else {
            const char *page = h == Handler::TuneReply ? service_paths::BroadcastTv : service_paths::LiveMusic;
            EXPECT_TRUE(waitFor(
                [&] { return forms->frmDown()->WebBrowser1->LocationURL().endsWith(QLatin1String(page)); }, 15000))
                << forms->frmDown()->WebBrowser1->LocationURL().toStdString();
        }
    }
    if (h == Handler::ListLoad) {
        SCOPED_TRACE("the jukebox closed");
        ASSERT_NO_FATAL_FAILURE(startHandler());
        const int lists = hostile->requestsTo(ListReplyPath);
        QPointer<QWidget> juke = forms->frmJuke();
        ASSERT_TRUE(closeByTheWindowManager(juke));
        ASSERT_TRUE(waitFor([&] { return !forms->isLoaded(Form::frmJuke); }, Soon));
        expectStoppedAndKept();
        expectDeleted(juke);
        EXPECT_EQ(hostile->requestsTo(ListReplyPath), lists);
        // The panel opens it again with the list as it was kept.
        ASSERT_TRUE(clickAt(skinPoint(forms->frmRemocon(), OpenJukeboxFace)));
        ASSERT_TRUE(waitFor([&] { return forms->isShown(Form::frmJuke); }, Soon));
        EXPECT_EQ(forms->frmJuke()->entries(), firstList);
    }
    {
        SCOPED_TRACE("the main window closed by the window manager");
        if (!fetchRuns()) {
            ASSERT_NO_FATAL_FAILURE(startHandler());
        }
        expectPending();
        ASSERT_TRUE(closeByTheWindowManager(main));
        // The program ends as by its exit button, every fetch with it.
        ASSERT_TRUE(waitFor([&] { return forms->hasEnded(); }, Soon));
        expectStoppedAndKept();
        for (int f = 0; f < FormCount; ++f)
            EXPECT_FALSE(forms->isShown(Form(f))) << formName(Form(f)).toStdString() << " stays on the screen";
    }
}

} // namespace

// During each handler that fetches, with its request held: what the member
// does to the windows through the window manager and the browser's and the
// jukebox's own buttons neither waits for the service nor touches a window
// that has gone, and the program goes on.
TEST_P(DuringAHeldFetch, WindowsComeAndGoAndTheProgramGoesOn)
{
    const Handler h = GetParam();
    // The automatic start is let go by the server after a while: it goes on then.
    startProgram(h == Handler::VisitLogAtStart ? 12 : HoldForAWhile);
    films = categoryOf(hostile->url(""), 2);
    radio = categoryOf(hostile->url(""), 3);
    ASSERT_FALSE(radio.names.isEmpty());
    hold(heldTargetOf(h));
    if (h == Handler::ListLoad) {
        CurlTransfer direct{CurlOptions{}};
        const QString reply =
            direct.get(service->address() + QString::fromStdString(ListReplyPath) + QStringLiteral("?list=k1&sel=1"))
                .text;
        for (const links::ListRecord &r : links::listRecords(reply))
            firstList.append({musicKey(r.address), r.title});
        ASSERT_FALSE(firstList.isEmpty());
    }
    if (inTheMainWindow(h))
        runMainWindow();
    else
        runStartUp();
}

INSTANTIATE_TEST_SUITE_P(EveryHandler, DuringAHeldFetch,
                         ::testing::Values(Handler::Login, Handler::VisitLogAfterLogin, Handler::VisitLogAtStart,
                                           Handler::Menu, Handler::List, Handler::TuneReply, Handler::ListLoad),
                         [](const auto &info) { return std::string(handlerName(info.param)); });

// A list link of 30 lists whose replies the server holds one after the
// other (the first five answer; each later one is held until the server
// gives up on it, and the load goes on with the next): closing the jukebox
// while one is held asks for no further list, and the list file holds
// exactly the list as it was and what was loaded, whole.
TEST_F(HangingFetch, ClosingTheJukeboxEndsALongListLoadAndKeepsWhatCame)
{
    startProgram(5);
    QByteArray ids;
    for (int i = 1; i <= 30; ++i)
        ids += 'i' + QByteArray::number(i).rightJustified(2, '0') + '-';
    // As serialized, "<html><head><title>음악 담기</title></head><body>" is 45
    // characters: the marker at 46, the selection at 48, the ids from 49.
    hostile->on(
        service_paths::LiveMusic,
        Fault::error(200,
                     "<!DOCTYPE html><html><head><title>음악</title></head><body>"
                     "<p><a href=\"juke.asp?lists=thirty&amp;sel=1\" style=\"font-size:24px\">서른 목록 담기</a></p>"
                     "</body></html>"));
    hostile->on(service_paths::TrackJukeboxPage,
                Fault::error(200,
                             "<!DOCTYPE html><html><head><title>음악 담기</title></head><body>숫자1" + ids.toStdString()
                                 + "<p>서른 목록</p></body></html>"));
    hold(ListReplyPath);
    QList<jukebox::Entry> expected = {{musicKey(QStringLiteral("before1")), QStringLiteral("있던 곡 하나")},
                                      {musicKey(QStringLiteral("before2")), QStringLiteral("있던 곡 둘")}};
    writeFile(QStringLiteral("\\music"), jukebox::listFileBytes(expected, 6, "CP949"));
    for (int i = 1; i <= 5; ++i) {
        const QString id = QStringLiteral("i%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString title = QStringLiteral("곡 %1").arg(i);
        hostile->on(ListReplyPath + "?list=" + id.toStdString() + '&',
                    Fault::error(200, (title + u';' + id + u'$' + QStringLiteral("\r\n")).toStdString()));
        expected.append({musicKey(id), title});
    }

    ASSERT_NO_FATAL_FAILURE(showMain());
    ASSERT_TRUE(openIndex(6, QLatin1String(service_paths::LiveMusic), QStringLiteral("lists=thirty")));
    const std::string seventh = ListReplyPath + "?list=i07&";
    heldTarget = seventh;
    expectRequest();
    ASSERT_TRUE(clickLink(QStringLiteral("juke.asp?lists=thirty")));
    // The sixth is held until the server gives up on it; the seventh follows.
    ASSERT_TRUE(held(heldSeconds * 1000 + 15000)) << requestLog();
    EXPECT_EQ(hostile->requestsTo(ListReplyPath), 7) << requestLog();
    frmJuke *juke = forms->frmJuke();
    ASSERT_TRUE(juke->isVisible());
    EXPECT_EQ(juke->Label1->text(), QStringLiteral("불러오는 중 7/30"));
    EXPECT_EQ(juke->entries(), expected);

    QPointer<QWidget> gone = juke;
    ASSERT_TRUE(closeByTheWindowManager(juke));
    ASSERT_TRUE(waitFor([&] { return !forms->isLoaded(Form::frmJuke); }, Soon));
    expectStopped();
    expectDeleted(gone);
    // Past the moment the server lets the seventh go: no eighth is asked for.
    settle(static_cast<int>(heldSeconds * 1000 + 2000 - heldAt.elapsed()));
    EXPECT_EQ(hostile->requestsTo(ListReplyPath), 7) << requestLog();
    EXPECT_EQ(jukebox::readListFile(fileBytes(QStringLiteral("\\music")), "CP949", 6), expected);
    EXPECT_EQ(fileBytes(QStringLiteral("\\music")), jukebox::listFileBytes(expected, 6, "CP949"));

    // The panel opens the jukebox again with that list.
    ASSERT_TRUE(clickAt(skinPoint(forms->frmRemocon(), OpenJukeboxFace)));
    ASSERT_TRUE(waitFor([&] { return forms->isShown(Form::frmJuke); }, Soon));
    EXPECT_EQ(forms->frmJuke()->entries(), expected);
    test::screenshot("jukebox-after-a-held-list-load");
}
