// The built program ended while a page of the service never answers: each
// way the member, the desktop or the session ends it ends it at once, with
// its usual end steps, and not when the fetch gives up. The service is a
// hostile server in front of the local service that holds one page open
// for good; the fetch time-outs are a minute, so an end that waited for
// the fetch would take that minute. The program runs on a session bus of
// its own (the file runs under dbus-run-session) and is driven through the
// X server (xdotool); no window manager is needed.
#include "HostileServer.h"
#include "LocalService.h"
#include "Printers.h"
#include "Wait.h"
#include "WindowManager.h"
#include "protocol/ServicePaths.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

using namespace mivona;
using mivona::test::Fault;
using mivona::test::HostileServer;
using mivona::test::settle;
using mivona::test::waitFor;
using mivona::test::WindowManager;
using mivona::test::xdotool;

namespace {

const QString MprisService = QStringLiteral("org.mpris.MediaPlayer2.mivona");
const char *const LoginPage = service_paths::Login;
const char *const MenuPage = service_paths::CategoryMenu;
const char *const VisitLogPage = service_paths::VisitLog;

// Far below the fetch time-outs (60 s), well above an end at once.
constexpr int EndBoundMs = 5000;

// The built program against `service`, in a data folder of its own.
struct Program {
    Program(const QString &service, bool savedLogin)
    {
        if (savedLogin) {
            QFile login(data.filePath(QStringLiteral("login")));
            if (login.open(QIODevice::WriteOnly))
                login.write(QByteArray("demo").leftJustified(60, ' ') + "Y");
        }
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(MIVONA_PROGRAM_BIN),
                      {QStringLiteral("--service"), service, QStringLiteral("--data-dir"), data.path(),
                       QStringLiteral("--connect-timeout"), QStringLiteral("60"), QStringLiteral("--fetch-timeout"),
                       QStringLiteral("60"), QStringLiteral("--vo"), QStringLiteral("null"), QStringLiteral("--ao"),
                       QStringLiteral("null")});
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // The program's window of `role` that is on the screen; 0 when none is.
    quint64 shownWindow(const QString &role) const
    {
        const QByteArray ids = test::runXTool(QStringLiteral("xdotool"),
                                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--pid"), QString::number(process.processId())});
        for (const QByteArray &line : ids.split('\n')) {
            bool ok = false;
            const quint64 id = line.trimmed().toULongLong(&ok);
            if (ok && WindowManager::role(id) == role)
                return id;
        }
        return 0;
    }
    quint64 waitForWindow(const QString &role)
    {
        quint64 id = 0;
        waitFor([&] { return (id = shownWindow(role)) != 0 || process.state() != QProcess::Running; }, 30000);
        return id;
    }
    bool signal(int number) const { return ::kill(static_cast<pid_t>(process.processId()), number) == 0; }
    bool endsAtOnce()
    {
        return waitFor([&] { return process.state() == QProcess::NotRunning; }, EndBoundMs);
    }
    QString file(const char *name) const { return data.filePath(QString::fromLatin1(name)); }

    QTemporaryDir data;
    QProcess process;
};

// A click where a member clicks, at `p` of a window: the window above the
// others, the pointer onto the point first, so that a lit face shows under
// it, then the button.
bool clickIn(quint64 window, QPoint p)
{
    const QString id = QString::number(window);
    if (!xdotool({QStringLiteral("windowraise"), id})
        || !xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(p.x() + 1),
                     QString::number(p.y())})
        || !xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(p.x()),
                     QString::number(p.y())}))
        return false;
    settle(150);
    return xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// The middle of a rectangle of a skin given in twips.
QPoint skinPoint(int x1, int x2, int y1, int y2) { return QPoint((x1 + x2) / 2 / 15, (y1 + y2) / 2 / 15); }

// The demo member's login typed into the login window, sent with Enter.
bool typeTheLogin(quint64 login)
{
    const QString id = QString::number(login);
    const auto typeInto = [&](QPoint box, const char *text) {
        return clickIn(login, box)
            && xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                        QString::fromLatin1(text)});
    };
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}) && typeInto({100, 44}, "demo")
        && typeInto({100, 70}, "mivona123") && xdotool({QStringLiteral("key"), QStringLiteral("Return")});
}

// The program started, and the demo member's login typed into its login
// window and sent.
void logIn(Program &program)
{
    ASSERT_TRUE(program.process.waitForStarted());
    const quint64 login = program.waitForWindow(QStringLiteral("frmLogin"));
    ASSERT_NE(login, 0u) << "no login window";
    settle(300);
    ASSERT_TRUE(typeTheLogin(login));
}

// What a window manager sends when the member closes a window (its close
// button, Alt+F4): WM_DELETE_WINDOW of WM_PROTOCOLS.
bool askToClose(quint64 window)
{
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> c(xcb_connect(nullptr, nullptr),
                                                                            xcb_disconnect);
    if (xcb_connection_has_error(c.get()))
        return false;
    const auto atom = [&](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            c.get(), xcb_intern_atom(c.get(), 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    if (message.type == XCB_ATOM_NONE || message.data.data32[0] == XCB_ATOM_NONE)
        return false;
    const xcb_void_cookie_t sent = xcb_send_event_checked(c.get(), 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                                                          reinterpret_cast<const char *>(&message));
    xcb_generic_error_t *error = xcb_request_check(c.get(), sent);
    const bool delivered = error == nullptr;
    std::free(error);
    return delivered;
}

class HangingEnd : public test::WithLocalService {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "no X display: run under xvfb-run";
        ASSERT_TRUE(bus.isConnected()) << "no session bus: run under dbus-run-session";
    }

    // A server in front of the local service that holds `page` open for
    // good; its sessions outlast the program's time-outs.
    static std::unique_ptr<HostileServer> hangingAt(const char *page)
    {
        auto hostile = std::make_unique<HostileServer>(service->port(), 120);
        hostile->on(page, Fault::hang());
        return hostile;
    }

    // Ended the way a member or the desktop ends it; false when that could
    // not be done.
    using End = std::function<bool(Program &)>;
    static End bySignal(int number)
    {
        return [number](Program &p) { return p.signal(number); };
    }
    End byMprisQuit()
    {
        return [this](Program &) {
            if (!bus.interface()->isServiceRegistered(MprisService).value())
                return false;
            bus.asyncCall(QDBusMessage::createMethodCall(MprisService, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                         QStringLiteral("org.mpris.MediaPlayer2"),
                                                         QStringLiteral("Quit")));
            return true;
        };
    }
    static End byClick(const char *role, QPoint p)
    {
        return [role, p](Program &program) {
            const quint64 window = program.shownWindow(QString::fromLatin1(role));
            return window != 0 && clickIn(window, p);
        };
    }

    // Whether it ended within the bound; it must have ended normally and
    // with 0 (a crash, an abort or a kill is no normal exit).
    static bool endedAtOnce(Program &program)
    {
        const bool ended = program.endsAtOnce();
        EXPECT_TRUE(ended) << "still running " << EndBoundMs << " ms after the end";
        if (ended) {
            EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program.process.exitCode(), 0);
        }
        return ended;
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
};

} // namespace

// The login's reply never comes: the login window's 종료 and each end
// signal end the program while the login waits.
TEST_F(HangingEnd, DuringALogin)
{
    const struct {
        const char *name;
        End end;
    } cases[] = {
        {"종료 (cmdCanCel)", byClick("frmLogin", {213, 100})},
        {"SIGTERM", bySignal(SIGTERM)},
        {"SIGINT", bySignal(SIGINT)},
        {"SIGHUP", bySignal(SIGHUP)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto hostile = hangingAt(LoginPage);
        Program program(hostile->url(""), false);
        ASSERT_NO_FATAL_FAILURE(logIn(program));
        ASSERT_TRUE(waitFor([&] { return hostile->requestsTo(LoginPage) == 1; }, 15000))
            << hostile->requests().join(u'\n').toStdString();
        EXPECT_EQ(hostile->requests().filter(QString::fromLatin1(LoginPage)),
                  QStringList{QLatin1String(service_paths::Login) + QStringLiteral("?id=demo&password=mivona123")});
        settle(200);
        ASSERT_TRUE(program.shownWindow(QStringLiteral("frmLogin")) != 0) << "the login ended before it was ended";
        ASSERT_TRUE(c.end(program));
        endedAtOnce(program);
    }
}

// Logged in, the member presses 영화 on the panel and its menu page never
// comes: each end ends the program while the tree waits, with the end
// steps of that way. The power button ends it with no window's unload
// handling, so the working playlist stays; the main window's exit, and
// whatever ends the program as it does, deletes it.
TEST_F(HangingEnd, DuringACategoryLoad)
{
    const QPoint power = skinPoint(180, 495, 105, 405);
    const QPoint film = skinPoint(1545, 2145, 900, 1155);
    const struct {
        const char *name;
        End end;
        bool playlistKept;
    } cases[] = {
        {"the panel's power button (imgPower)", byClick("frmRemocon", power), true},
        {"the main window's exit button (imgEnd)", byClick("frmMain1", {300, 8}), false},
        {"the window manager's close of the main window (WM_DELETE_WINDOW)",
         [](Program &p) {
             const quint64 main = p.shownWindow(QStringLiteral("frmMain1"));
             return main != 0 && askToClose(main);
         },
         false},
        {"SIGTERM", bySignal(SIGTERM), false},
        {"MPRIS Quit", byMprisQuit(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto hostile = hangingAt(MenuPage);
        Program program(hostile->url(""), false);
        ASSERT_NO_FATAL_FAILURE(logIn(program));
        const quint64 panel = program.waitForWindow(QStringLiteral("frmRemocon"));
        ASSERT_NE(panel, 0u) << "not logged in: " << hostile->requests().join(u'\n').toStdString();
        ASSERT_NE(program.shownWindow(QStringLiteral("frmMain1")), 0u);
        settle(500);
        // The main window is up; a list is being played from the jukebox.
        QFile playplay(program.file("playplay"));
        ASSERT_TRUE(playplay.open(QIODevice::WriteOnly));
        playplay.close();

        ASSERT_TRUE(clickIn(panel, film));
        ASSERT_TRUE(waitFor([&] { return hostile->requestsTo(MenuPage) == 1; }, 15000))
            << hostile->requests().join(u'\n').toStdString();
        settle(200);
        ASSERT_EQ(program.process.state(), QProcess::Running);
        ASSERT_TRUE(c.end(program));
        if (!endedAtOnce(program))
            continue;
        EXPECT_EQ(QFile::exists(program.file("playplay")), c.playlistKept)
            << "the working playlist " << (c.playlistKept ? "was deleted" : "is still there");
        // The cancelled load did not go on to the list page.
        EXPECT_EQ(hostile->requestsTo(service_paths::CategoryList), 0);
    }
}

// A saved login starts the program by itself and its visit log never
// answers: the end signal ends it while the start waits.
TEST_F(HangingEnd, DuringTheVisitLogOfAnAutomaticStart)
{
    const auto hostile = hangingAt(VisitLogPage);
    Program program(hostile->url(""), true);
    ASSERT_TRUE(program.process.waitForStarted());
    ASSERT_TRUE(waitFor(
        [&] { return hostile->requestsTo(VisitLogPage) == 1 || program.process.state() != QProcess::Running; }, 30000))
        << hostile->requests().join(u'\n').toStdString();
    ASSERT_EQ(program.process.state(), QProcess::Running);
    settle(300);
    EXPECT_EQ(program.shownWindow(QStringLiteral("frmMain1")), 0u);
    ASSERT_TRUE(program.signal(SIGTERM));
    endedAtOnce(program);
}
