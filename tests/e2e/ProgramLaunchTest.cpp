// The built program itself, started as a member starts it.
#include "LocalService.h"
#include "Printers.h"
#include "Wait.h"
#include "WindowManager.h"
#include "platform/QtPlatform.h"
#include "protocol/ServicePaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace mivona;
using mivona::test::waitFor;

namespace {

class ProgramLaunch : public test::WithLocalService {};

// Qt's messages carry their kind at the start of the line, so that they can
// be told from what libmpv and the browser engine print themselves
// ("[pid:tid:time:ERROR:file(line)] ...").
constexpr char QtMessagePattern[] = "qt-%{type}: %{if-category}%{category}: %{endif}%{message}";

// The lines of a start's error output that tell of a fault: a Qt warning,
// critical or fatal message (Qt's debug and info lines, such as the browser
// engine's report of its OpenGL set-up, are no fault), an attribute set too
// late in whatever format it comes, and the program's own complaints
// ("mivona: ..."), which it prints only when something does not work.
QStringList faultsIn(const QByteArray &errorOutput)
{
    QStringList faults;
    for (const QString &line : QString::fromLocal8Bit(errorOutput).split(QLatin1Char('\n'))) {
        // The engine's word that it draws without a GPU, as the program asks.
        if (line == QLatin1String("qt-warning: No suitable graphics backend found"))
            continue;
        if (line.startsWith(QLatin1String("qt-warning")) || line.startsWith(QLatin1String("qt-critical"))
            || line.startsWith(QLatin1String("qt-fatal")) || line.startsWith(QLatin1String("mivona:"))
            || line.contains(QLatin1String("must be set before QCoreApplication")))
            faults.append(line);
    }
    return faults;
}

} // namespace

// From a saved login the program comes up, loads the panel's banner through
// its web view plugin and keeps running; nothing on the way gives a warning.
TEST_F(ProgramLaunch, AutomaticLoginBringsUpTheWindowsAndTheBanner)
{
    QTemporaryDir data;
    QFile login(data.filePath(QStringLiteral("login")));
    ASSERT_TRUE(login.open(QIODevice::WriteOnly));
    login.write(QByteArray("demo").leftJustified(60, ' ') + "Y");
    login.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QString::fromLatin1(QtMessagePattern));
    // A desktop session has a runtime folder of its own (mode 0700); without
    // one Qt warns, about the machine rather than the program.
    QTemporaryDir runtime;
    ASSERT_TRUE(QFile::setPermissions(runtime.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    program.start(QStringLiteral(MIVONA_PROGRAM_BIN),
                  {QStringLiteral("--service"), service->address(), QStringLiteral("--data-dir"), data.path(),
                   QStringLiteral("--vo"), QStringLiteral("null"), QStringLiteral("--ao"), QStringLiteral("null")});
    ASSERT_TRUE(program.waitForStarted());
    const auto banner = [&] {
        return service->requestLog().contains(QStringLiteral("GET ") + QLatin1String(service_paths::PanelBanner));
    };
    EXPECT_TRUE(waitFor([&] { return banner() || program.state() != QProcess::Running; }, 30000));
    EXPECT_TRUE(banner());
    EXPECT_TRUE(service->requestLog().contains(QStringLiteral("GET ") + QLatin1String(service_paths::VisitLog)
                                               + QStringLiteral("?id=demo") + QStringLiteral("%20").repeated(26)));
    QTest::qWait(1500);
    EXPECT_EQ(program.state(), QProcess::Running) << "exit code " << program.exitCode();
    program.kill();
    program.waitForFinished();
    const QByteArray errorOutput = program.readAllStandardError();
    EXPECT_EQ(faultsIn(errorOutput), QStringList()) << "the whole error output:\n" << errorOutput.toStdString();
}

// A log-out, a kill or Ctrl + C ends the program as its exit button does:
// at once, with the working playlist deleted and the lock released.
TEST_F(ProgramLaunch, EndSignalsEndItAsTheExitButtonDoes)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QTemporaryDir data;
        QFile login(data.filePath(QStringLiteral("login")));
        ASSERT_TRUE(login.open(QIODevice::WriteOnly));
        login.write(QByteArray("demo").leftJustified(60, ' ') + "Y");
        login.close();
        const qsizetype before = service->requestLog().size();
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(MIVONA_PROGRAM_BIN),
                      {QStringLiteral("--service"), service->address(), QStringLiteral("--data-dir"), data.path(),
                       QStringLiteral("--vo"), QStringLiteral("null"), QStringLiteral("--ao"), QStringLiteral("null")});
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(waitFor(
            [&] {
                return service->requestLog().mid(before).contains(QStringLiteral("GET ")
                                                                  + QLatin1String(service_paths::PanelBanner));
            },
            30000));
        // The windows' titles are their own, with nothing appended. (Only
        // this program's windows: other tests may share the display.)
        const QString pid = QString::number(program.processId());
        // Once seen, seen: a search can fail while another test's window
        // goes away, and waitFor asks once more at its end.
        bool mainWindowSeen = false;
        EXPECT_TRUE(waitFor(
            [&] {
                mainWindowSeen = mainWindowSeen
                    || !test::runXTool(QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"), pid,
                                        QStringLiteral("--name"), QStringLiteral("^Mivona32a$")})
                            .isEmpty();
                return mainWindowSeen;
            },
            15000));
        EXPECT_TRUE(test::runXTool(QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"), pid,
                                    QStringLiteral("--name"), QStringLiteral(" — ")})
                        .isEmpty());
        // The main window is up; a list is being played from the jukebox.
        QFile playplay(data.filePath(QStringLiteral("playplay")));
        ASSERT_TRUE(playplay.open(QIODevice::WriteOnly));
        playplay.close();
        ::kill(static_cast<pid_t>(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("playplay"))));
        FileInstanceLock lock(data.filePath(QStringLiteral(".lock")));
        EXPECT_TRUE(lock.tryAcquire());
    }
}

// Without an X display, or with one that is not there, the program says so
// in one line and ends with 1; its version and its help answer without any
// display.
TEST(ProgramWithoutDisplay, SaysSoAndEnds)
{
    // A display number that no server here answers.
    QString gone = QStringLiteral(":97");
    for (int n = 97; QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); ++n)
        gone = QStringLiteral(":%1").arg(n + 1);
    struct Case {
        QStringList arguments;
        QString display;
        int exitCode;
        QString out;
        QString err;
    } cases[] = {
        {{}, {}, 1, {}, QStringLiteral("mivona: no X display (DISPLAY is not set); Mivona needs X11 or XWayland\n")},
        {{},
         gone,
         1,
         {},
         QStringLiteral("mivona: cannot open the X display \"%1\"; Mivona needs X11 or XWayland\n").arg(gone)},
        {{QStringLiteral("--version")}, {}, 0, QStringLiteral("mivona "), {}},
        {{QStringLiteral("--help")}, {}, 0, QStringLiteral("--music-host"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.arguments.join(u' ') + u' ' + c.display).toStdString());
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        if (!c.display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), c.display);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(MIVONA_PROGRAM_BIN), c.arguments);
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitCode);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(out.contains(c.out)) << out.toStdString();
        if (!c.err.isEmpty()) {
            EXPECT_EQ(err, c.err);
        }
    }
}
