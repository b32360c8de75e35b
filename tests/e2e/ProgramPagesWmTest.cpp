// The built program's web views as the member sees them: drawn in software,
// with no OpenGL driver in any of the program's processes. (A file of its
// own X server, so that no other test's window covers what is looked at.)
#include "LocalService.h"
#include "Printers.h"
#include "RealProgram.h"
#include "Wait.h"
#include "WindowManager.h"
#include "protocol/ServicePaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>

using namespace mivona;
using mivona::test::waitFor;
using mivona::test::WindowManager;

namespace {

class ProgramPages : public test::WithLocalService {};

QByteArray readProc(qint64 pid, const char *file)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program and the engine's processes under it.
QList<qint64> processTree(qint64 root)
{
    QList<qint64> tree{root};
    for (qsizetype i = 0; i < tree.size(); ++i) {
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            const QByteArray stat = readProc(entry.toLongLong(), "stat");
            const qsizetype close = stat.lastIndexOf(')');
            if (close > 0 && stat.mid(close + 2).split(' ').value(1).toLongLong() == tree.at(i))
                tree.append(entry.toLongLong());
        }
    }
    return tree;
}

QRect onScreenWithRole(const QString &role)
{
    for (const auto &w : WindowManager::managedWindows())
        if (w.role == role)
            return WindowManager::onScreen(w.id);
    return {};
}

} // namespace

// The panel's banner shows its page, and no process of the program has
// loaded an OpenGL driver (Mesa's, under Xvfb) for it.
TEST_F(ProgramPages, TheBannerIsDrawnWithoutAnOpenGlDriver)
{
    WindowManager wm;
    ASSERT_TRUE(wm.isRunning()) << wm.problem().toStdString();
    QTemporaryDir data;
    QFile login(data.filePath(QStringLiteral("login")));
    ASSERT_TRUE(login.open(QIODevice::WriteOnly));
    login.write(QByteArray("demo").leftJustified(60, ' ') + "Y");
    login.close();
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    program.start(QStringLiteral(MIVONA_PROGRAM_BIN),
                  {QStringLiteral("--service"), service->address(), QStringLiteral("--data-dir"), data.path(),
                   QStringLiteral("--vo"), QStringLiteral("null"), QStringLiteral("--ao"), QStringLiteral("null")});
    ASSERT_TRUE(program.waitForStarted());

    // The banner's view: 141 × 67 at 8, 294 in the panel.
    QRect banner;
    ASSERT_TRUE(waitFor(
        [&] {
            const QRect panel = onScreenWithRole(QStringLiteral("frmRemocon"));
            banner = panel.isEmpty() ? QRect() : QRect(panel.topLeft() + QPoint(8, 294), QSize(141, 67));
            return !banner.isEmpty()
                && service->requestLog().contains(QStringLiteral("GET ") + QLatin1String(service_paths::PanelBanner));
        },
        30000));
    // A view that shows nothing is one colour; the page has text on a gradient.
    int colours = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            const QImage shot = WindowManager::grabScreen(banner);
            QSet<QRgb> seen;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    seen.insert(shot.pixel(x, y));
            colours = int(seen.size());
            if (colours > 20)
                test::screenshot(shot, "program-banner");
            return colours > 20;
        },
        15000))
        << colours << " colours in the banner";

    ASSERT_EQ(program.state(), QProcess::Running);
    for (const qint64 pid : processTree(program.processId())) {
        const QByteArray maps = readProc(pid, "maps");
        for (const char *driver : {"libGLX_mesa", "_dri.so", "libLLVM"})
            EXPECT_FALSE(maps.contains(driver))
                << driver << " in " << readProc(pid, "cmdline").replace('\0', ' ').toStdString();
    }
    program.kill();
    program.waitForFinished();
}
