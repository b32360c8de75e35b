// The memory of the built program while one channel plays, by part, next to
// a bare mpv playing the same stream for the same time.
//
// The program starts from a saved login against the local service, under a
// window manager (so that its main window can have the keyboard), and plays
// its first channel with Ctrl + Alt + M. Its proportional set size (PSS,
// from /proc/PID/smaps) is summed over the program and every process under
// it (the browser engine's zygotes and the renderers forked from them, and
// a GPU or utility process where the engine starts one), and split:
//
//   qt         the program before its first web view and its player: the
//              mappings it had then (Qt, the skins, fonts) and its anonymous
//              memory (heap) at that time;
//   web        the browser engine's share of the program's process (the
//              files mapped and the heap grown from its start until the
//              panel's banner has loaded) plus the engine's own processes,
//              each renderer (a renderer draws one or more views) listed;
//   mpv        libmpv's share: the files mapped and the heap grown from the
//              first channel key to the end of the run.
//
// A library that both the engine and libmpv use counts for whichever came
// first. The program is sampled every few milliseconds from its start to
// catch it before its first web view.
//
// MIVONA_BENCH_SECONDS sets how long both play (default 20);
// MIVONA_BENCH_PROGRAM names another build of the program to measure;
// MIVONA_SCREENSHOTS names a folder for a screenshot of the program playing.
#include "BenchMain.h"
#include "RealProgram.h"
#include "WindowManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

using namespace mivona;

namespace {

test::LocalService *service = nullptr;

QByteArray readProc(qint64 pid, const char *file)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One process's memory: PSS in kB by mapped file, and of the mappings
// without a file (heap, stacks, anonymous memory).
struct ProcessMemory {
    QHash<QString, qint64> files;
    qint64 anonymous = 0;
    qint64 total() const
    {
        qint64 sum = anonymous;
        for (qint64 kb : files)
            sum += kb;
        return sum;
    }
};

ProcessMemory memoryOf(qint64 pid)
{
    ProcessMemory memory;
    QString path;
    for (const QByteArray &line : readProc(pid, "smaps").split('\n')) {
        if (line.isEmpty())
            continue;
        if (!std::isupper(static_cast<unsigned char>(line.at(0)))) {
            // "start-end perms offset dev inode [path]"
            const QList<QByteArray> fields = line.simplified().split(' ');
            path = fields.size() >= 6 && fields.at(5).startsWith('/') ? QString::fromUtf8(fields.at(5)) : QString();
        } else if (line.startsWith("Pss:")) {
            const qint64 kb = line.mid(4).trimmed().split(' ').value(0).toLongLong();
            if (path.isEmpty())
                memory.anonymous += kb;
            else
                memory.files[path] += kb;
        }
    }
    return memory;
}

// Every process under `pid`, with its parent.
QHash<qint64, qint64> descendants(qint64 pid)
{
    QHash<qint64, qint64> parents;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 p = entry.toLongLong(&ok);
        if (!ok)
            continue;
        // "pid (comm) state ppid ...": the name may hold spaces.
        const QByteArray stat = readProc(p, "stat");
        const qsizetype close = stat.lastIndexOf(')');
        if (close > 0)
            parents.insert(p, stat.mid(close + 2).split(' ').value(1).toLongLong());
    }
    QHash<qint64, qint64> under;
    bool grew = true;
    while (grew) {
        grew = false;
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (!under.contains(it.key()) && (it.value() == pid || under.contains(it.value()))) {
                under.insert(it.key(), it.value());
                grew = true;
            }
        }
    }
    return under;
}

double mb(qint64 kb)
{
    return kb / 1024.0;
}

bool hasEngine(const ProcessMemory &memory)
{
    for (auto it = memory.files.cbegin(); it != memory.files.cend(); ++it)
        if (it.key().contains(QLatin1String("libQt6WebEngineCore")))
            return true;
    return false;
}

struct Row {
    QString part;
    qint64 kb;
};

// What the last run of each benchmark measured, for the table at the end.
QList<Row> programRows;
qint64 programKb = 0;
qint64 bareMpvKb = 0;

void printTable()
{
    std::printf("\n%-56s %9s\n", "part (PSS)", "MB");
    for (const Row &row : std::as_const(programRows))
        std::printf("%-56s %9.1f\n", qPrintable(row.part), mb(row.kb));
    std::printf("%-56s %9.1f\n", "the program, all its processes", mb(programKb));
    std::printf("%-56s %9.1f\n", "bare mpv, same stream, same time", mb(bareMpvKb));
    if (bareMpvKb > 0)
        std::printf("%-56s %9.2f\n", "program / mpv", double(programKb) / double(bareMpvKb));
    std::fflush(stdout);
}

template <typename Done>
bool waitUntil(Done done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QThread::msleep(20);
    return done();
}

void startKilledWithUs(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start(program, arguments);
}

qint64 treeTotal(qint64 pid)
{
    qint64 kb = memoryOf(pid).total();
    const QHash<qint64, qint64> under = descendants(pid);
    for (auto it = under.cbegin(); it != under.cend(); ++it)
        kb += memoryOf(it.key()).total();
    return kb;
}

const QString Stream = QStringLiteral("/imbclivetv");

qsizetype streamRequests()
{
    return service->requestLog().filter(QStringLiteral("GET ") + Stream).size();
}

quint64 mainWindow()
{
    for (const auto &w : test::WindowManager::managedWindows())
        if (w.role == QLatin1String("frmMain1"))
            return w.id;
    return 0;
}

void BM_ProgramPlayingOneChannel(benchmark::State &state)
{
    test::WindowManager wm;
    if (!wm.isRunning()) {
        state.SkipWithError("no window manager");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir data;
        QFile login(data.filePath(QStringLiteral("login")));
        login.open(QIODevice::WriteOnly);
        login.write(QByteArray("demo").leftJustified(60, ' ') + "Y");
        login.close();
        QProcess program;
        startKilledWithUs(program, qEnvironmentVariable("MIVONA_BENCH_PROGRAM", QStringLiteral(MIVONA_PROGRAM_BIN)),
                          {QStringLiteral("--service"), service->address(), QStringLiteral("--data-dir"), data.path(),
                           QStringLiteral("--vo"), QStringLiteral("x11"), QStringLiteral("--ao"), QStringLiteral("null")});
        if (!program.waitForStarted()) {
            state.SkipWithError("the program did not start");
            return;
        }
        const qint64 pid = program.processId();

        // Before the engine: the last look at the process without it.
        ProcessMemory beforeEngine;
        QElapsedTimer t;
        t.start();
        qint64 lookedAt = 0, mainMapped = -1;
        while (t.elapsed() < 30000 && program.state() == QProcess::Running) {
            if (mainMapped < 0 && mainWindow() != 0)
                mainMapped = t.elapsed();
            const ProcessMemory now = memoryOf(pid);
            if (hasEngine(now))
                break;
            beforeEngine = now;
            lookedAt = t.elapsed();
            QThread::msleep(5);
        }
        std::fprintf(stderr, "last look before the engine %lld ms after the start; main window mapped at %lld ms\n",
                     static_cast<long long>(lookedAt), static_cast<long long>(mainMapped));
        // The engine up: the panel's banner asked for and drawn.
        const auto banner = [&] {
            return service->requestLog().contains(QStringLiteral("GET /mivona/banner/banner2.asp"));
        };
        if (!waitUntil(banner, 30000) || beforeEngine.files.isEmpty()) {
            state.SkipWithError("the panel's banner was not loaded");
            return;
        }
        QThread::msleep(3000);
        const ProcessMemory engineUp = memoryOf(pid);
        const QHash<qint64, qint64> engineProcesses = descendants(pid);

        // The first channel, by its key on the main window.
        quint64 main = 0;
        waitUntil([&] { return (main = mainWindow()) != 0; }, 10000);
        test::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(main)});
        const qsizetype asked = streamRequests();
        test::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("ctrl+alt+m")});
        if (!waitUntil([&] { return streamRequests() > asked; }, 15000)) {
            state.SkipWithError("the channel was not asked for");
            return;
        }
        QThread::msleep(bench::playSeconds() * 1000);
        test::screenshot(test::WindowManager::grabScreen(QRect(0, 0, 1280, 1024)), "memory-program-playing");

        const ProcessMemory end = memoryOf(pid);
        qint64 qt = beforeEngine.anonymous, web = engineUp.anonymous - beforeEngine.anonymous;
        qint64 player = end.anonymous - engineUp.anonymous;
        for (auto it = end.files.cbegin(); it != end.files.cend(); ++it) {
            if (beforeEngine.files.contains(it.key()))
                qt += it.value();
            else if (engineUp.files.contains(it.key()))
                web += it.value();
            else
                player += it.value();
        }
        programRows = {{QStringLiteral("Qt and skins (before the first web view)"), qt},
                       {QStringLiteral("web engine, its share of the program's process"), web}};
        qint64 total = end.total();
        qint64 webProcesses = 0;
        const QHash<qint64, qint64> under = descendants(pid);
        int renderer = 0;
        for (auto it = under.cbegin(); it != under.cend(); ++it) {
            const qint64 kb = memoryOf(it.key()).total();
            const QString command = QString::fromUtf8(readProc(it.key(), "cmdline")).replace(QChar(u'\0'), QChar(u' '));
            QString part;
            if (it.value() != pid) // forked from a zygote
                part = QStringLiteral("web renderer %1%2").arg(++renderer).arg(
                    engineProcesses.contains(it.key()) ? QStringLiteral(" (up with the panel's banner)")
                                                       : QStringLiteral(" (came while playing)"));
            else if (command.contains(QLatin1String("--type=zygote")))
                part = QStringLiteral("web engine zygote");
            else if (command.contains(QLatin1String("--type=")))
                part = QStringLiteral("web engine process ") + command.section(QLatin1String("--type="), 1).section(u' ', 0, 0);
            else
                part = QStringLiteral("other process ") + command.left(40);
            programRows.append({part, kb});
            webProcesses += kb;
            total += kb;
        }
        programRows.append({QStringLiteral("web, all told"), web + webProcesses});
        programRows.append({QStringLiteral("libmpv (its files, the heap grown while playing)"), player});
        programKb = total;
        state.counters["qt_MB"] = mb(qt);
        state.counters["web_MB"] = mb(web + webProcesses);
        state.counters["mpv_MB"] = mb(player);
        state.counters["total_MB"] = mb(total);
        state.counters["processes"] = 1 + under.size();
        program.kill();
        program.waitForFinished();
    }
}

void BM_BareMpv(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess mpv;
        const qsizetype asked = streamRequests();
        // The program's player outputs and size; mpv's own configuration
        // left out, so that the machine's does not count.
        startKilledWithUs(mpv, QStringLiteral("mpv"),
                          {QStringLiteral("--no-config"), QStringLiteral("--terminal=no"), QStringLiteral("--vo=x11"), QStringLiteral("--ao=null"),
                           QStringLiteral("--hwdec=no"), QStringLiteral("--geometry=294x222"), service->address() + Stream});
        if (!mpv.waitForStarted() || !waitUntil([&] { return streamRequests() > asked; }, 15000)) {
            state.SkipWithError("mpv did not play the stream");
            return;
        }
        QThread::msleep(bench::playSeconds() * 1000);
        bareMpvKb = treeTotal(mpv.processId());
        state.counters["total_MB"] = mb(bareMpvKb);
        mpv.kill();
        mpv.waitForFinished();
    }
    printTable();
}

BENCHMARK(BM_ProgramPlayingOneChannel)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BareMpv)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // No Qt GUI in this process: it would share the program's pages of Qt
    // and lower the program's proportional share of them.
    QCoreApplication app(argc, argv);
    return bench::runWithLocalService(argc, argv, service);
}
