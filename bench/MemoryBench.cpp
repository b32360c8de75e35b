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
// Each figure is given twice: as the kernel's PSS, where a page is shared
// among all the processes of the machine that map it (so that other
// programs running the same libraries, on a busy machine, lower it), and
// "alone", where a page is shared only among the processes measured
// together (from /proc/PID/pagemap, as root), which does not depend on what
// else runs.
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
#include <QTemporaryDir>
#include <QThread>

#include <cctype>
#include <cstring>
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

// Memory in kB by mapped file, and of the mappings without a file (heap,
// stacks, anonymous memory).
struct Account {
    QHash<QString, double> files;
    double anonymous = 0;
    double total() const
    {
        double sum = anonymous;
        for (double kb : files)
            sum += kb;
        return sum;
    }
};

// One process's memory, counted twice: its PSS as the kernel gives it, each
// page shared among every process on the machine that maps it (other
// programs with the same libraries lower it), and "alone", each page shared
// only among the processes measured together, as if nothing else ran.
struct ProcessMemory {
    Account system, alone;
};

struct Mapping {
    QString path;
    quint64 start = 0, end = 0;
    qint64 pss = 0, rss = 0;
    QList<quint64> frames; // the physical pages it has in memory
};

QList<Mapping> mappingsOf(qint64 pid, bool withFrames)
{
    QList<Mapping> mappings;
    for (const QByteArray &line : readProc(pid, "smaps").split('\n')) {
        if (line.isEmpty())
            continue;
        if (!std::isupper(static_cast<unsigned char>(line.at(0)))) {
            // "start-end perms offset dev inode [path]"
            const QList<QByteArray> fields = line.simplified().split(' ');
            Mapping m;
            const QList<QByteArray> range = fields.value(0).split('-');
            m.start = range.value(0).toULongLong(nullptr, 16);
            m.end = range.value(1).toULongLong(nullptr, 16);
            m.path = fields.size() >= 6 && fields.at(5).startsWith('/') ? QString::fromUtf8(fields.at(5)) : QString();
            mappings.append(m);
        } else if (!mappings.isEmpty() && line.startsWith("Pss:")) {
            mappings.last().pss = line.mid(4).trimmed().split(' ').value(0).toLongLong();
        } else if (!mappings.isEmpty() && line.startsWith("Rss:")) {
            mappings.last().rss = line.mid(4).trimmed().split(' ').value(0).toLongLong();
        }
    }
    if (!withFrames)
        return mappings;
    // /proc/PID/pagemap: 8 bytes a page, bit 63 "present", bits 0-54 the
    // page frame (root only).
    QFile pagemap(QStringLiteral("/proc/%1/pagemap").arg(pid));
    if (!pagemap.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return mappings;
    for (Mapping &m : mappings) {
        if (m.rss == 0 || !pagemap.seek(qint64(m.start / 4096 * 8)))
            continue;
        const QByteArray entries = pagemap.read(qint64((m.end - m.start) / 4096 * 8));
        for (qsizetype i = 0; i + 8 <= entries.size(); i += 8) {
            quint64 entry;
            std::memcpy(&entry, entries.constData() + i, 8);
            if (entry >> 63)
                m.frames.append(entry & ((quint64(1) << 55) - 1));
        }
    }
    return mappings;
}

// The memory of `pids`, measured together.
QHash<qint64, ProcessMemory> memoryOf(const QList<qint64> &pids, bool withFrames = true)
{
    QHash<qint64, QList<Mapping>> all;
    QHash<quint64, int> users;
    for (qint64 pid : pids) {
        all.insert(pid, mappingsOf(pid, withFrames));
        for (const Mapping &m : std::as_const(all[pid]))
            for (quint64 frame : m.frames)
                ++users[frame];
    }
    QHash<qint64, ProcessMemory> memory;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        ProcessMemory &p = memory[it.key()];
        for (const Mapping &m : it.value()) {
            double alone = m.rss; // without the pages: one process alone
            if (!m.frames.isEmpty()) {
                alone = 0;
                for (quint64 frame : m.frames)
                    alone += 4.0 / users.value(frame, 1);
            }
            if (m.path.isEmpty()) {
                p.system.anonymous += m.pss;
                p.alone.anonymous += alone;
            } else {
                p.system.files[m.path] += m.pss;
                p.alone.files[m.path] += alone;
            }
        }
    }
    return memory;
}

double mb(qint64 kb)
{
    return kb / 1024.0;
}

bool hasEngine(const Account &memory)
{
    for (auto it = memory.files.cbegin(); it != memory.files.cend(); ++it)
        if (it.key().contains(QLatin1String("libQt6WebEngineCore")))
            return true;
    return false;
}

// A line of the table: PSS as the kernel counts it, and alone.
struct Row {
    QString part;
    double system = 0, alone = 0;
    Row &operator+=(const Row &other)
    {
        system += other.system;
        alone += other.alone;
        return *this;
    }
};

// What the last run of each benchmark measured, for the table at the end.
QList<Row> programRows;
Row programTotal, bareMpv;

void printTable()
{
    std::printf("\n%-52s %10s %10s\n", "part", "PSS MB", "alone MB");
    auto print = [](const Row &row) {
        std::printf("%-52s %10.1f %10.1f\n", qPrintable(row.part), mb(row.system), mb(row.alone));
    };
    for (const Row &row : std::as_const(programRows))
        print(row);
    print(programTotal);
    print(bareMpv);
    if (bareMpv.system > 0 && bareMpv.alone > 0)
        std::printf("%-52s %10.2f %10.2f\n", "program / mpv", programTotal.system / bareMpv.system,
                    programTotal.alone / bareMpv.alone);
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

// A process and every process under it, the process first.
QList<qint64> tree(qint64 pid)
{
    return QList<qint64>{pid} + bench::descendants(pid).keys();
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

// The parts of the program's process by when its mappings came and its
// anonymous memory grew: before the engine, until the engine was up, after.
void splitMainProcess(const Account &beforeEngine, const Account &engineUp, const Account &end, double *qt,
                      double *web, double *player)
{
    *qt = beforeEngine.anonymous;
    *web = engineUp.anonymous - beforeEngine.anonymous;
    *player = end.anonymous - engineUp.anonymous;
    for (auto it = end.files.cbegin(); it != end.files.cend(); ++it) {
        if (beforeEngine.files.contains(it.key()))
            *qt += it.value();
        else if (engineUp.files.contains(it.key()))
            *web += it.value();
        else
            *player += it.value();
    }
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

        // Before the engine: the last look at the process without it (one
        // process then, so "alone" is its resident size).
        ProcessMemory beforeEngine;
        QElapsedTimer t;
        t.start();
        qint64 lookedAt = 0, mainMapped = -1;
        while (t.elapsed() < 30000 && program.state() == QProcess::Running) {
            if (mainMapped < 0 && mainWindow() != 0)
                mainMapped = t.elapsed();
            const ProcessMemory now = memoryOf({pid}, false).value(pid);
            if (hasEngine(now.system))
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
        if (!waitUntil(banner, 30000) || beforeEngine.system.files.isEmpty()) {
            state.SkipWithError("the panel's banner was not loaded");
            return;
        }
        QThread::msleep(3000);
        const QHash<qint64, qint64> engineProcesses = bench::descendants(pid);
        const ProcessMemory engineUp = memoryOf(tree(pid)).value(pid);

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

        const QHash<qint64, qint64> under = bench::descendants(pid);
        const QHash<qint64, ProcessMemory> end = memoryOf(tree(pid));
        Row qt{QStringLiteral("Qt and skins (before the first web view)")};
        Row web{QStringLiteral("web engine, its share of the program's process")};
        Row player{QStringLiteral("libmpv (its files, the heap grown while playing)")};
        splitMainProcess(beforeEngine.system, engineUp.system, end.value(pid).system, &qt.system, &web.system, &player.system);
        splitMainProcess(beforeEngine.alone, engineUp.alone, end.value(pid).alone, &qt.alone, &web.alone, &player.alone);
        programRows = {qt, web};
        Row allWeb{QStringLiteral("web, all told"), web.system, web.alone};
        int renderer = 0;
        for (auto it = under.cbegin(); it != under.cend(); ++it) {
            const QString command = QString::fromUtf8(readProc(it.key(), "cmdline")).replace(QChar(u'\0'), QChar(u' '));
            Row row{{}, end.value(it.key()).system.total(), end.value(it.key()).alone.total()};
            if (it.value() != pid || command.contains(QLatin1String("--type=renderer"))) // or forked from a zygote
                row.part = QStringLiteral("web renderer %1%2").arg(++renderer).arg(
                    engineProcesses.contains(it.key()) ? QStringLiteral(" (up with the panel's banner)")
                                                       : QStringLiteral(" (came while playing)"));
            else if (command.contains(QLatin1String("--type=zygote")))
                row.part = QStringLiteral("web engine zygote");
            else if (command.contains(QLatin1String("--type=")))
                row.part = QStringLiteral("web engine process ") + command.section(QLatin1String("--type="), 1).section(u' ', 0, 0);
            else
                row.part = QStringLiteral("other process ") + command.left(30);
            programRows.append(row);
            allWeb += row;
        }
        programRows.append(allWeb);
        programRows.append(player);
        programTotal = {QStringLiteral("the program, all its processes")};
        for (const ProcessMemory &p : end)
            programTotal += Row{{}, p.system.total(), p.alone.total()};
        state.counters["qt_MB"] = mb(qt.alone);
        state.counters["web_MB"] = mb(allWeb.alone);
        state.counters["mpv_MB"] = mb(player.alone);
        state.counters["total_MB"] = mb(programTotal.alone);
        state.counters["total_pss_MB"] = mb(programTotal.system);
        state.counters["processes"] = double(end.size());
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
                          {QStringLiteral("--no-config"), QStringLiteral("--terminal=no"), QStringLiteral("--vo=x11"),
                           QStringLiteral("--ao=null"), QStringLiteral("--hwdec=no"), QStringLiteral("--geometry=294x222"),
                           service->address() + Stream});
        if (!mpv.waitForStarted() || !waitUntil([&] { return streamRequests() > asked; }, 15000)) {
            state.SkipWithError("mpv did not play the stream");
            return;
        }
        QThread::msleep(bench::playSeconds() * 1000);
        bareMpv = {QStringLiteral("bare mpv, same stream, same time")};
        for (const ProcessMemory &p : memoryOf(tree(mpv.processId())))
            bareMpv += Row{{}, p.system.total(), p.alone.total()};
        state.counters["total_MB"] = mb(bareMpv.alone);
        state.counters["total_pss_MB"] = mb(bareMpv.system);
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
