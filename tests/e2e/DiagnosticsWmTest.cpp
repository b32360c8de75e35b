// The built program's diagnostics, as a member turns them on: its own lines
// on standard error for what failed, never the password or the login's
// query, and not one of them without the setting. The login is typed into
// the real login window through the X server (XTest, by xdotool), so the
// file has a display and a window manager of its own.
#include "Printers.h"
#include "TestHttpServer.h"
#include "Wait.h"
#include "WindowManager.h"
#include "protocol/ServicePaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace mivona;
using mivona::test::waitFor;
using mivona::test::WindowManager;
using mivona::test::xdotool;

namespace {

const QString Password = QStringLiteral("Secret-42");

// The program in a data folder of its own, its error output gathered.
struct Program {
    explicit Program(const QStringList &arguments, bool verbose, bool savedLogin)
    {
        if (savedLogin) {
            QFile login(data.filePath(QStringLiteral("login")));
            if (login.open(QIODevice::WriteOnly))
                login.write(QByteArray("demo").leftJustified(60, ' ') + "Y");
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("MIVONA_VERBOSE"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&process, &QProcess::readyReadStandardError, &process,
                         [this] { errorOutput += process.readAllStandardError(); });
        QStringList all = arguments;
        all << QStringLiteral("--data-dir") << data.path() << QStringLiteral("--vo") << QStringLiteral("null")
            << QStringLiteral("--ao") << QStringLiteral("null");
        if (verbose)
            all << QStringLiteral("--verbose");
        process.start(QStringLiteral(MIVONA_PROGRAM_BIN), all);
    }
    ~Program()
    {
        process.kill();
        process.waitForFinished();
    }
    QString errors()
    {
        errorOutput += process.readAllStandardError();
        return QString::fromUtf8(errorOutput);
    }
    // The program's own diagnostic lines (its other complaints, such as a
    // web view plugin that does not load, are left out).
    QStringList diagnosticLines()
    {
        QStringList lines;
        for (const QString &line : errors().split(u'\n')) {
            for (const char *area :
                 {"mivona: fetch ", "mivona: login ", "mivona: play", "mivona: file ", "mivona: mpv "})
                if (line.startsWith(QLatin1String(area)))
                    lines.append(line);
        }
        return lines;
    }

    QTemporaryDir data;
    QProcess process;
    QByteArray errorOutput;
};

quint64 windowWithRole(const QString &role)
{
    for (const WindowManager::WindowFacts &w : WindowManager::managedWindows())
        if (w.role == role && w.mapped)
            return w.id;
    return 0;
}

// Types into a text box of the login window: a click on it, then the keys.
bool typeInto(quint64 window, int x, int y, const QString &text)
{
    const QString id = QString::number(window);
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(x), QString::number(y),
                    QStringLiteral("click"), QStringLiteral("1")})
        && xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

class Diagnostics : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(wm.isRunning()) << wm.problem().toStdString(); }
    WindowManager wm;
};

} // namespace

// A fetch that cannot reach the service gives one line that names the
// address and curl's reason, with the ID of the saved login masked; without
// the setting the same start writes no such line.
TEST_F(Diagnostics, AFailedFetchIsOneLineOnlyWhenAskedFor)
{
    test::ClosedPort closed;
    const QString service = closed.url("");
    const QString expected = QStringLiteral("mivona: fetch %1%2?id=*** failed: Couldn't connect to server")
                                 .arg(service, QLatin1String(service_paths::VisitLog));
    for (const bool verbose : {true, false}) {
        SCOPED_TRACE(verbose ? "--verbose" : "no setting");
        Program program({QStringLiteral("--service"), service}, verbose, true);
        ASSERT_TRUE(program.process.waitForStarted());
        // The main window comes up after the failed visit log.
        ASSERT_TRUE(waitFor(
            [&] {
                return windowWithRole(QStringLiteral("frmMain1")) != 0 || program.process.state() != QProcess::Running;
            },
            30000))
            << program.errors().toStdString();
        QTest::qWait(500);
        const QStringList lines = program.diagnosticLines();
        if (verbose) {
            ASSERT_EQ(lines.size(), 1) << program.errors().toStdString();
            EXPECT_TRUE(lines.first().startsWith(expected)) << lines.first().toStdString();
        } else {
            EXPECT_EQ(lines, QStringList()) << program.errors().toStdString();
        }
        EXPECT_FALSE(program.errors().contains(QStringLiteral("id=demo")));
    }
}

// A login typed by the member: the first reply carries no known answer, the
// second is a server error. Both are told, and the password and the
// login's query are in no line, though the service did receive them.
TEST_F(Diagnostics, ALoginNeverShowsThePasswordOrItsQuery)
{
    for (const bool verbose : {true, false}) {
        SCOPED_TRACE(verbose ? "--verbose" : "no setting");
        test::TestHttpServer server;
        std::atomic<int> logins{0};
        server.route(service_paths::Login, [&logins](const httplib::Request &, httplib::Response &response) {
            if (logins++ == 0) {
                response.set_content("xxzz", "text/plain");
            } else {
                response.status = 500;
                response.set_content("broken", "text/plain");
            }
        });
        server.start();
        const QString service = server.url("");
        Program program({QStringLiteral("--service"), service}, verbose, false);
        ASSERT_TRUE(program.process.waitForStarted());
        quint64 login = 0;
        ASSERT_TRUE(waitFor([&] { return (login = windowWithRole(QStringLiteral("frmLogin"))) != 0; }, 30000))
            << program.errors().toStdString();
        ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(login)}));
        test::settle(300);
        ASSERT_TRUE(typeInto(login, 100, 44, QStringLiteral("demo")));
        ASSERT_TRUE(typeInto(login, 100, 70, Password));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        ASSERT_TRUE(waitFor([&] { return logins.load() == 1; }, 15000)) << server.requests().join(u'\n').toStdString();
        QTest::qWait(500);
        // The window stays for another try.
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        ASSERT_TRUE(waitFor([&] { return logins.load() == 2; }, 15000));
        // The message box that tells of the failure is up once the failure is handled.
        EXPECT_TRUE(waitFor([&] { return windowWithRole(QString()) != 0; }, 15000));
        QTest::qWait(500);

        EXPECT_TRUE(server.requests().join(u'\n').contains(QStringLiteral("id=demo&password=") + Password));
        const QStringList lines = program.diagnosticLines();
        if (verbose) {
            EXPECT_EQ(lines,
                      QStringList({
                          QStringLiteral("mivona: login reply carried no known answer code: \"zz\" in 4 characters"),
                          QStringLiteral("mivona: fetch %1%2?id=***&password=*** failed: HTTP status 500")
                              .arg(service, QLatin1String(service_paths::Login)),
                      }))
                << program.errors().toStdString();
        } else {
            EXPECT_EQ(lines, QStringList()) << program.errors().toStdString();
        }
        const QString all = program.errors();
        EXPECT_FALSE(all.contains(Password)) << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("id=demo"))) << all.toStdString();
    }
}
