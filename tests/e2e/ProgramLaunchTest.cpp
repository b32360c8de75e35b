// The built program itself, started as a member starts it.
#include "LocalService.h"
#include "Printers.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace mivona;
using mivona::test::waitFor;

namespace {
class ProgramLaunch : public test::WithLocalService {};
} // namespace

// From a saved login the program comes up, loads the panel's banner through
// its web view plugin and keeps running.
TEST_F(ProgramLaunch, AutomaticLoginBringsUpTheWindowsAndTheBanner)
{
    QTemporaryDir data;
    QFile login(data.filePath(QStringLiteral("login")));
    ASSERT_TRUE(login.open(QIODevice::WriteOnly));
    login.write(QByteArray("demo").leftJustified(60, ' ') + "Y");
    login.close();

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(MIVONA_PROGRAM_BIN),
                  {QStringLiteral("--service"), service->address(), QStringLiteral("--data-dir"), data.path(),
                   QStringLiteral("--vo"), QStringLiteral("null"), QStringLiteral("--ao"), QStringLiteral("null")});
    ASSERT_TRUE(program.waitForStarted());
    const auto banner = [&] {
        return service->requestLog().contains(QStringLiteral("GET /mivona/banner/banner2.asp"));
    };
    EXPECT_TRUE(waitFor([&] { return banner() || program.state() != QProcess::Running; }, 30000));
    EXPECT_TRUE(banner());
    EXPECT_TRUE(service->requestLog().contains(QStringLiteral("GET /mivona/log/log.asp?id=demo") + QStringLiteral("%20").repeated(26)));
    QTest::qWait(1500);
    EXPECT_EQ(program.state(), QProcess::Running) << "exit code " << program.exitCode();
    program.kill();
    program.waitForFinished();
}
