// Waiting for a fetch on a real X server with a window manager (openbox),
// with input given through the X server (XTest, by xdotool):
// - clicks and keys given while a fetch waits reach no handler, widget,
//   web view or the application's key filter until the reply, and then
//   arrive, once each;
// - the real login window against a service that never answers keeps
//   answering the window manager's pings and painting, a second click on
//   its button runs no second login, and the member is told only after the
//   time-out.
#include "Printers.h"
#include "RealProgram.h"
#include "TestHttpServer.h"
#include "Wait.h"
#include "WindowManager.h"
#include "components/WaitingTransfer.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "platform/QtPlatform.h"
#include "startup/frmLogin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace mivona;
using mivona::test::onTheScreen;
using mivona::test::pointerTo;
using mivona::test::waitFor;
using mivona::test::xdotool;
using mivona::test::xid;
using mivona::test::WindowManager;
using Clock = std::chrono::steady_clock;

namespace {

// Repeats `done` on the calling thread, which need not run an event loop.
bool pollUntil(const std::function<bool()> &done, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The share of the pixels of `shot` for which `same` holds.
double shareOf(const QImage &shot, const std::function<bool(int x, int y, QRgb)> &same)
{
    if (shot.isNull())
        return 0;
    qint64 n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            n += same(x, y, shot.pixel(x, y) & 0xFFFFFFu) ? 1 : 0;
    return double(n) / (qint64(shot.width()) * shot.height());
}

bool busyPointerShown()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// One window manager for every test of the file: started anew between
// suites, openbox can leave the next window unmapped.
WindowManager *wm = nullptr;

class WindowManagerForAll final : public ::testing::Environment {
public:
    void SetUp() override { wm = new WindowManager; }
    void TearDown() override
    {
        delete wm;
        wm = nullptr;
    }
};
[[maybe_unused]] const ::testing::Environment *const windowManagerForAll =
    ::testing::AddGlobalTestEnvironment(new WindowManagerForAll);

// --- input held while a fetch waits -------------------------------------------

// Every press and release of a key or a mouse button the application
// delivers, as an application-wide filter sees it (the hotkeys' filter
// looks at the key events whose receiver is a window).
class InputLog final : public QObject {
public:
    explicit InputLog(QWidget *target) : m_target(target) { qApp->installEventFilter(this); }
    ~InputLog() override { qApp->removeEventFilter(this); }

    bool waiting = false;
    QStringList duringWait; // what arrived while `waiting`
    int windowKeyPresses = 0;
    int targetKeyPresses = 0;
    int targetMousePresses = 0;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseButtonPress
            && type != QEvent::MouseButtonRelease)
            return false;
        if (waiting)
            duringWait.append(QStringLiteral("%1 to %2").arg(int(type)).arg(QString::fromLatin1(receiver->metaObject()->className())));
        auto *widget = qobject_cast<QWidget *>(receiver);
        const bool toTarget = widget && (widget == m_target || m_target->isAncestorOf(widget));
        if (type == QEvent::KeyPress && receiver->isWindowType())
            ++windowKeyPresses;
        if (type == QEvent::KeyPress && toTarget)
            ++targetKeyPresses;
        if (type == QEvent::MouseButtonPress && toTarget)
            ++targetMousePresses;
        return false;
    }

private:
    QWidget *m_target;
};

// A fetch during which the member clicks and types: it gives the input
// through the X server, makes sure the program has had it (the window
// answers a ping sent after it, so the events ahead of the ping were read),
// and only then replies.
class InputDuringFetch final : public InternetTransfer {
public:
    explicit InputDuringFetch(quint64 window) : m_window(window) {}

    FetchResult OpenURL(const QString &) override
    {
        inputGiven = xdotool({QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("key"), QStringLiteral("a"),
                              QStringLiteral("getmouselocation")});
        pingAnswered = WindowManager::answersPing(m_window);
        FetchResult r;
        r.ok = true;
        r.text = QStringLiteral("reply");
        r.httpStatus = 200;
        return r;
    }

    std::atomic<bool> inputGiven{false};
    std::atomic<bool> pingAnswered{false};

private:
    quint64 m_window;
};

enum class Target { LineEdit, WebView };

const char *const KeyPage = R"(<html><body style="margin:0"><script>
var keys = 0, clicks = 0;
function show() { document.title = 'keys ' + keys + ' clicks ' + clicks; }
document.addEventListener('keydown', function () { ++keys; show(); });
document.addEventListener('mousedown', function () { ++clicks; show(); });
show();
</script></body></html>)";

class HeldInput : public ::testing::TestWithParam<Target> {};

// A click and a key press given while the fetch waits reach nothing before
// the reply, not even the key filter's view of the window, and are
// delivered after it, once each, to the widget or the page under them.
TEST_P(HeldInput, ReachesNothingBeforeTheReplyAndArrivesAfter)
{
    ASSERT_TRUE(wm->isRunning()) << wm->problem().toStdString();
    QWidget window;
    window.setWindowTitle(QStringLiteral("wait"));
    window.resize(420, 320);
    auto *edit = new QLineEdit(&window);
    edit->setGeometry(10, 10, 400, 30);
    QWebEngineView *view = nullptr;
    QWidget *target = edit;
    if (GetParam() == Target::WebView) {
        view = new QWebEngineView(&window);
        view->setGeometry(10, 50, 400, 260);
        view->setHtml(QString::fromUtf8(KeyPage));
        target = view;
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The window manager may keep the focus where the last click was; ask
    // it as a taskbar would.
    xdotool({QStringLiteral("windowactivate"), QString::number(xid(&window))});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    if (view) {
        ASSERT_TRUE(waitFor([&] { return view->title() == QStringLiteral("keys 0 clicks 0"); }, 30000)) << view->title().toStdString();
    }
    ASSERT_TRUE(pointerTo(onTheScreen(target, target->rect().center())));
    QTest::qWait(200);

    InputLog log(target);
    auto *inner = new InputDuringFetch(xid(&window));
    WaitingTransfer transfer{std::unique_ptr<InternetTransfer>(inner)};
    log.waiting = true;
    const FetchResult r = transfer.OpenURL(QStringLiteral("http://127.0.0.1:1/x"));
    log.waiting = false;

    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(inner->inputGiven);
    EXPECT_TRUE(inner->pingAnswered) << "the window did not answer the window manager while the fetch waited";
    EXPECT_TRUE(log.duringWait.isEmpty()) << "delivered during the wait: " << log.duringWait.join(QStringLiteral(", ")).toStdString();

    // Held, not lost: the click and the key come once the reply is there.
    EXPECT_TRUE(waitFor([&] { return log.targetMousePresses == 1 && log.targetKeyPresses >= 1 && log.windowKeyPresses == 1; }, 5000))
        << "clicks " << log.targetMousePresses << ", keys " << log.targetKeyPresses << ", keys to the window "
        << log.windowKeyPresses;
    if (view) {
        EXPECT_TRUE(waitFor([&] { return view->title() == QStringLiteral("keys 1 clicks 1"); }, 5000)) << view->title().toStdString();
    } else {
        EXPECT_EQ(edit->text(), QStringLiteral("a"));
    }
    QTest::qWait(200);
    EXPECT_EQ(log.targetMousePresses, 1);
    EXPECT_EQ(log.windowKeyPresses, 1);
}

INSTANTIATE_TEST_SUITE_P(Widgets, HeldInput, ::testing::Values(Target::LineEdit, Target::WebView),
                         [](const auto &info) { return std::string(info.param == Target::LineEdit ? "LineEdit" : "WebView"); });

// --- the login window against a service that never answers -----------------------

const std::string LoginPath = "/mivona/whoiwon/login.asp";
const char *const ServiceUnreachable = "서비스에 연결할 수 없습니다. 잠시 후 다시 로그인해 주십시오.";

// The program's own message box, modal as in the program, recording what
// it was asked to show and when.
class RecordedMessageBox final : public MessageBox {
public:
    void show(const QString &text) override
    {
        shown.append(text);
        if (shownCount++ == 0)
            firstShownAt = Clock::now();
        m_box.show(text);
    }

    QStringList shown;
    std::atomic<int> shownCount{0};
    Clock::time_point firstShownAt;

private:
    QtMessageBox m_box{QStringLiteral("Mivona")};
};

// What the observer saw while the login waited.
struct DuringTheHang {
    bool requestArrived = false;
    bool pingAnswered = false;
    bool covered = false;
    bool paintedAgain = false;
    bool secondClickGiven = false;
    bool pingAnsweredAfterSecondClick = false;
    int loginRequests = -1;
    bool stillWaiting = false; // all of the above came before the member was told
};

class LoginWhileTheServiceHangs : public ::testing::Test {};

// While the login waits for a service that never answers, the login window
// answers the window manager's pings and paints again after being covered;
// a second click on its button during the hang runs no second login; the
// member is told, once, only after the time-out, and the window stays.
TEST_F(LoginWhileTheServiceHangs, WindowStaysAliveAndOneLoginRuns)
{
    ASSERT_TRUE(wm->isRunning()) << wm->problem().toStdString();
    constexpr int TimeOutSeconds = 5;
    test::TestHttpServer hanging;
    hanging.route(LoginPath, [&hanging](const httplib::Request &, httplib::Response &res) {
        hanging.waitForStop(120);
        res.status = 503;
    });
    hanging.start();

    RecordedMessageBox box; // outlives the windows that may show it
    test::RealWindows real(hanging.url(""), QStringLiteral("127.0.0.1:1"));
    real.context.settings.fetchTimeoutSeconds = TimeOutSeconds;
    real.remakeComponents();
    real.context.platform.messageBox = &box;

    real.forms->window(Form::frmspl);
    frmLogin *login = real.forms->frmLogin();
    ASSERT_TRUE(waitFor([&] { return login->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(login));
    login->txtUserName->setText(QStringLiteral("demo"));
    login->txtPassword->setText(QStringLiteral("mivona123"));
    QTest::qWait(300); // placed and painted by now
    const quint64 window = xid(login);
    const QRect area = WindowManager::onScreen(window);
    ASSERT_FALSE(area.isEmpty());
    const QPoint button = onTheScreen(login->cmdOK, login->cmdOK->rect().center());

    // Closes the real box as a member would, after it has been up a moment;
    // and, while the login waits, looks at the pointer.
    QStringList boxTexts;
    int boxTicks = 0;
    int waitSamples = 0;
    int busySamples = 0;
    QTimer watcher;
    watcher.setInterval(50);
    QObject::connect(&watcher, &QTimer::timeout, &watcher, [&] {
        if (auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            if (++boxTicks >= 3) {
                boxTexts.append(shown->text());
                boxTicks = 0;
                shown->accept();
            }
        } else if (hanging.requestsTo(LoginPath) == 1 && box.shownCount == 0) {
            ++waitSamples;
            busySamples += busyPointerShown() ? 1 : 0;
        }
    });
    watcher.start();

    const auto clicked = Clock::now();
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(button.x()), QString::number(button.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));

    // Watches from outside the UI thread, as the window manager and the
    // member would, while the UI thread is inside the login.
    DuringTheHang seen;
    std::thread observer([&] {
        // Each thing seen counts only if the member has not been told yet,
        // that is, if it came while the login still waited.
        const auto waiting = [&] { return box.shownCount == 0; };
        seen.requestArrived = pollUntil([&] { return hanging.requestsTo(LoginPath) >= 1; }, 10000);
        if (!seen.requestArrived)
            return;
        seen.pingAnswered = WindowManager::answersPing(window) && waiting();
        const QImage before = WindowManager::grabScreen(area);
        constexpr QRgb Magenta = 0xFF00FF;
        {
            test::CoveringWindow cover(area, Magenta);
            seen.covered = cover.ok() && pollUntil([&] {
                return shareOf(WindowManager::grabScreen(area), [](int, int, QRgb p) { return p == Magenta; }) > 0.99;
            }, 3000);
        }
        // The caret of a text box may blink meanwhile: nearly all, not all.
        seen.paintedAgain = pollUntil([&] {
            return shareOf(WindowManager::grabScreen(area), [&](int x, int y, QRgb p) { return p == (before.pixel(x, y) & 0xFFFFFFu); }) > 0.98;
        }, 3000) && waiting();
        seen.secondClickGiven = xdotool({QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("getmouselocation")});
        seen.pingAnsweredAfterSecondClick = WindowManager::answersPing(window) && waiting();
        seen.loginRequests = hanging.requestsTo(LoginPath);
        seen.stillWaiting = waiting();
    });
    const bool told = waitFor([&] { return box.shownCount >= 1 && !QApplication::activeModalWidget(); }, 60000);
    observer.join();
    ASSERT_TRUE(told) << "no message after the time-out";
    QTest::qWait(300); // anything still queued arrives
    watcher.stop();

    ASSERT_TRUE(seen.requestArrived);
    EXPECT_TRUE(seen.stillWaiting) << "the checks below outlasted the hang and prove nothing";
    EXPECT_TRUE(seen.pingAnswered) << "no answer to the window manager's ping during the wait";
    EXPECT_TRUE(seen.covered);
    EXPECT_TRUE(seen.paintedAgain) << "the window did not paint again after being uncovered";
    EXPECT_TRUE(seen.secondClickGiven);
    EXPECT_TRUE(seen.pingAnsweredAfterSecondClick);
    EXPECT_EQ(seen.loginRequests, 1);
    EXPECT_GT(waitSamples, 0);
    EXPECT_EQ(busySamples, waitSamples) << "no busy pointer during the wait";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The second click ran no login, not during the hang and not after it
    // (it came to a window behind the modal message).
    EXPECT_EQ(hanging.requestsTo(LoginPath), 1) << hanging.requests().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(box.shown, QStringList{QString::fromUtf8(ServiceUnreachable)});
    EXPECT_EQ(boxTexts, box.shown);
    // Not before the fetch gave up: the click came before the fetch began.
    EXPECT_GE(box.firstShownAt - clicked, std::chrono::seconds(TimeOutSeconds));
    EXPECT_TRUE(real.forms->isLoaded(Form::frmLogin));
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(login->txtUserName->text(), QStringLiteral("demo"));
}

} // namespace
