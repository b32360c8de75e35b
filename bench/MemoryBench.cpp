// The memory of the built program while one channel plays, by part, next to
// a bare mpv playing the same stream for the same time: once with mpv's own
// defaults, and once given the options the program gives libmpv (among them
// no back buffer of what has played), so that what the program itself adds
// shows apart from what its settings save.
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
// "alone", from the physical pages themselves (/proc/PID/pagemap, as root),
// which does not depend on what else runs. Alone, a total counts each
// physical page once however many of the processes measured together map
// it, and a part or a process has its share of each page among them, so
// that the parts add up to the total.
//
// MIVONA_BENCH_SECONDS sets how long each plays (default 20);
// MIVONA_BENCH_PROGRAM names another build of the program to measure;
// MIVONA_SCREENSHOTS names a folder for a screenshot of the program playing.
#include "BenchMain.h"
#include "RealProgram.h"
#include "WindowManager.h"
#include "protocol/ServicePaths.h"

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
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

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
    QList<quint64> frames;   // the physical pages it has in memory
    bool framesRead = false; // else only its resident size is known
};

// /proc/PID/pagemap gives page frame 0 for every page to a reader that may
// not see them (not root); the figures alone are then resident sizes.
bool framesHidden = false;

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
    // page frame (root only). Read in pieces until the whole mapping is: a
    // read may give less than asked, and a mapping can span gigabytes.
    const int pagemap = ::open(QStringLiteral("/proc/%1/pagemap").arg(pid).toLocal8Bit().constData(), O_RDONLY);
    if (pagemap < 0)
        return mappings;
    constexpr quint64 Piece = 65536; // pages
    std::vector<quint64> entries(Piece);
    for (Mapping &m : mappings) {
        if (m.rss == 0)
            continue;
        const quint64 first = m.start / 4096, pages = (m.end - m.start) / 4096;
        quint64 done = 0;
        while (done < pages) {
            const quint64 want = std::min(Piece, pages - done);
            const ssize_t got = ::pread(pagemap, entries.data(), want * 8, off_t((first + done) * 8));
            if (got < 8)
                break;
            for (ssize_t i = 0; i < got / 8; ++i) {
                if (entries[i] >> 63) {
                    const quint64 frame = entries[i] & ((quint64(1) << 55) - 1);
                    framesHidden = framesHidden || frame == 0;
                    m.frames.append(frame);
                }
            }
            done += quint64(got / 8);
        }
        m.framesRead = done == pages && !framesHidden;
        if (!m.framesRead)
            m.frames.clear();
    }
    ::close(pagemap);
    return mappings;
}

// The memory of processes measured together, in kB: each process's, and
// all of them together.
struct Together {
    QHash<qint64, ProcessMemory> processes;
    double pss = 0;   // their PSS, summed
    double alone = 0; // each physical page once, however many map it
};

// The memory of `pids`, measured together.
Together memoryOf(const QList<qint64> &pids, bool withFrames = true)
{
    QHash<qint64, QList<Mapping>> all;
    // How often each page is mapped, by any of them and in any mapping.
    QHash<quint64, int> users;
    Together together;
    for (qint64 pid : pids) {
        all.insert(pid, mappingsOf(pid, withFrames));
        for (const Mapping &m : std::as_const(all[pid])) {
            together.pss += m.pss;
            if (!m.framesRead)
                together.alone += m.rss; // its pages unknown: as if no other mapped them
            for (quint64 frame : m.frames)
                ++users[frame];
        }
    }
    together.alone += 4.0 * users.size();
    QHash<qint64, ProcessMemory> &memory = together.processes;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        ProcessMemory &p = memory[it.key()];
        for (const Mapping &m : it.value()) {
            // Its share of each of its pages.
            double alone = m.rss;
            if (m.framesRead) {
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
    return together;
}

double mb(double kb) { return kb / 1024.0; }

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
Row programTotal;
Row bareMpv{QStringLiteral("bare mpv, its defaults")};
Row mpvAsTheProgram{QStringLiteral("bare mpv, the program's libmpv options")};

void printTable()
{
    if (programTotal.alone <= 0)
        return;
    std::printf("\n%-52s %10s %10s\n", "part", "PSS MB", "alone MB");
    auto print = [](const Row &row) {
        std::printf("%-52s %10.1f %10.1f\n", qPrintable(row.part), mb(row.system), mb(row.alone));
    };
    for (const Row &row : std::as_const(programRows))
        print(row);
    print(programTotal);
    for (const Row *mpv : {&bareMpv, &mpvAsTheProgram}) {
        if (mpv->system <= 0 || mpv->alone <= 0)
            continue;
        print(*mpv);
        std::printf("%-52s %10.2f %10.2f\n", qPrintable(QStringLiteral("  program / ") + mpv->part.mid(5)),
                    programTotal.system / mpv->system, programTotal.alone / mpv->alone);
    }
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
QList<qint64> tree(qint64 pid) { return QList<qint64>{pid} + bench::descendants(pid).keys(); }

const QString Stream = QStringLiteral("/imbclivetv");

qsizetype streamRequests() { return service->requestLog().filter(QStringLiteral("GET ") + Stream).size(); }

quint64 mainWindow()
{
    for (const auto &w : test::WindowManager::managedWindows())
        if (w.role == QLatin1String("frmMain1"))
            return w.id;
    return 0;
}

// The parts of the program's process by when its mappings came and its
// anonymous memory grew: before the engine, until the engine was up, after.
void splitMainProcess(const Account &beforeEngine, const Account &engineUp, const Account &end, double *qt, double *web,
                      double *player)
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
                           QStringLiteral("--vo"), QStringLiteral("x11"), QStringLiteral("--ao"),
                           QStringLiteral("null")});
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
            const ProcessMemory now = memoryOf({pid}, false).processes.value(pid);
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
            return service->requestLog().contains(QStringLiteral("GET ") + QLatin1String(service_paths::PanelBanner));
        };
        if (!waitUntil(banner, 30000) || beforeEngine.system.files.isEmpty()) {
            state.SkipWithError("the panel's banner was not loaded");
            return;
        }
        QThread::msleep(3000);
        const QHash<qint64, qint64> engineProcesses = bench::descendants(pid);
        const ProcessMemory engineUp = memoryOf(tree(pid)).processes.value(pid);

        // The first channel, by its key on the main window.
        quint64 main = 0;
        waitUntil([&] { return (main = mainWindow()) != 0; }, 10000);
        test::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(main)});
        const qsizetype asked = streamRequests();
        test::xdotool(
            {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("ctrl+alt+m")});
        if (!waitUntil([&] { return streamRequests() > asked; }, 15000)) {
            state.SkipWithError("the channel was not asked for");
            return;
        }
        QThread::msleep(bench::playSeconds() * 1000);
        test::screenshot(test::WindowManager::grabScreen(QRect(0, 0, 1280, 1024)), "memory-program-playing");

        const QHash<qint64, qint64> under = bench::descendants(pid);
        const Together measured = memoryOf(tree(pid));
        const QHash<qint64, ProcessMemory> &end = measured.processes;
        Row qt{QStringLiteral("Qt and skins (before the first web view)")};
        Row web{QStringLiteral("web engine, its share of the program's process")};
        Row player{QStringLiteral("libmpv (its files, the heap grown while playing)")};
        splitMainProcess(beforeEngine.system, engineUp.system, end.value(pid).system, &qt.system, &web.system,
                         &player.system);
        splitMainProcess(beforeEngine.alone, engineUp.alone, end.value(pid).alone, &qt.alone, &web.alone,
                         &player.alone);
        programRows = {qt, web};
        Row allWeb{QStringLiteral("web, all told"), web.system, web.alone};
        int renderer = 0;
        for (auto it = under.cbegin(); it != under.cend(); ++it) {
            const QString command = QString::fromUtf8(readProc(it.key(), "cmdline")).replace(QChar(u'\0'), QChar(u' '));
            Row row{{}, end.value(it.key()).system.total(), end.value(it.key()).alone.total()};
            if (it.value() != pid || command.contains(QLatin1String("--type=renderer"))) // or forked from a zygote
                row.part = QStringLiteral("web renderer %1%2")
                               .arg(++renderer)
                               .arg(engineProcesses.contains(it.key()) ? QStringLiteral(" (up with the panel's banner)")
                                                                       : QStringLiteral(" (came while playing)"));
            else if (command.contains(QLatin1String("--type=zygote")))
                row.part = QStringLiteral("web engine zygote");
            else if (command.contains(QLatin1String("--type=")))
                row.part = QStringLiteral("web engine process ")
                    + command.section(QLatin1String("--type="), 1).section(u' ', 0, 0);
            else
                row.part = QStringLiteral("other process ") + command.left(30);
            programRows.append(row);
            allWeb += row;
        }
        programRows.append(allWeb);
        programRows.append(player);
        programTotal = {QStringLiteral("the program, all its processes"), measured.pss, measured.alone};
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

// Plays the stream in a bare mpv given `options` after the program's player
// outputs and size, for as long as the program played, and measures it.
void playInBareMpv(benchmark::State &state, const QStringList &options, Row *row)
{
    for (auto _ : state) {
        QProcess mpv;
        const qsizetype asked = streamRequests();
        startKilledWithUs(
            mpv, QStringLiteral("mpv"),
            QStringList{QStringLiteral("--vo=x11"), QStringLiteral("--ao=null"), QStringLiteral("--geometry=294x222")}
                + options + QStringList{service->address() + Stream});
        if (!mpv.waitForStarted() || !waitUntil([&] { return streamRequests() > asked; }, 15000)) {
            state.SkipWithError("mpv did not play the stream");
            return;
        }
        QThread::msleep(bench::playSeconds() * 1000);
        const Together measured = memoryOf(tree(mpv.processId()));
        row->system = measured.pss;
        row->alone = measured.alone;
        state.counters["total_MB"] = mb(row->alone);
        state.counters["total_pss_MB"] = mb(row->system);
        if (programTotal.alone > 0)
            state.counters["program_ratio"] = programTotal.alone / row->alone;
        mpv.kill();
        mpv.waitForFinished();
    }
}

void BM_BareMpv(benchmark::State &state)
{
    // mpv's own configuration left out, so that the machine's does not count.
    playInBareMpv(state, {QStringLiteral("--no-config"), QStringLiteral("--terminal=no"), QStringLiteral("--hwdec=no")},
                  &bareMpv);
}

// The options MpvCore::makeHandle (src/components/mpv/MpvCore.cpp) gives
// libmpv, for the program as this benchmark starts it: --vo x11 (so no
// gpu-api), the default fetch timeout, and the player control's first
// mute, volume and aspect. Left out: the window to draw in (bare mpv makes
// its own, of the video area's size) and what only a spare instance gets.
// Copied by hand, the player's code keeps them to itself: a change there
// must be made here too.
const QStringList ProgramsLibmpvOptions = {
    QStringLiteral("--audio-client-name=Mivona"),
    QStringLiteral("--title=Mivona"),
    QStringLiteral("--idle=yes"),
    QStringLiteral("--config=no"),
    QStringLiteral("--terminal=no"),
    QStringLiteral("--load-scripts=no"),
    QStringLiteral("--load-stats-overlay=no"),
    QStringLiteral("--load-osd-console=no"),
    QStringLiteral("--ytdl=no"),
    QStringLiteral("--osc=no"),
    QStringLiteral("--osd-level=0"),
    QStringLiteral("--input-default-bindings=no"),
    QStringLiteral("--input-vo-keyboard=no"),
    QStringLiteral("--input-cursor=no"),
    QStringLiteral("--cursor-autohide=no"),
    QStringLiteral("--hwdec=auto-safe"),
    QStringLiteral("--load-unsafe-playlists=no"),
    QStringLiteral("--network-timeout=15"),
    QStringLiteral("--demuxer-max-back-bytes=0"),
    QStringLiteral("--keepaspect=no"),
    QStringLiteral("--mute=no"),
    QStringLiteral("--volume=100.000"),
};

void BM_BareMpvWithTheProgramsOptions(benchmark::State &state)
{
    playInBareMpv(state, ProgramsLibmpvOptions, &mpvAsTheProgram);
}

BENCHMARK(BM_ProgramPlayingOneChannel)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BareMpv)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BareMpvWithTheProgramsOptions)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // No Qt GUI in this process: it would share the program's pages of Qt
    // and lower the program's proportional share of them.
    QCoreApplication app(argc, argv);
    const int result = bench::runWithLocalService(argc, argv, service);
    printTable();
    return result;
}
