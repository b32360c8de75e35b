// The client's own CPU time while it plays, next to what mpv spends on
// decoding and output. The program's windows with the real components play
// through PlayCH (the status timer ticking, the player's events handled)
// for a while; the CPU time of each thread of the process is read from
// /proc, and the threads are grouped: the UI thread, mpv's threads, and the
// rest (Qt's X event reader, the web engine's threads). The same is measured
// for libmpv alone in a bare window, playing the same source.
//
// Figures are per cent of one core (= CPU seconds per minute of playback
// / 60 × 100):
//   ui_pct      the UI thread: the timers, mpv's events, the X events
//   other_pct   the process's other threads that are not mpv's
//   mpv_pct     mpv's threads and the decoder threads they start
//   total_pct   the whole process
//
// Sources: 0 the looping live channel, 1 the 10 s clip played over and
// over (it has a duration, so the timer also moves the knob).
// MIVONA_BENCH_SECONDS sets how long each run plays (default 20).
#include "BenchSupport.h"
#include "RealProgram.h"
#include "components/MediaPlayerControl.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWM.h"
#include "playback/frmWeb.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTimer>
#include <QWidget>

#include <mpv/client.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace mivona;

namespace {

test::LocalService *service = nullptr;

QString sourceFor(int which)
{
    return service->address() + (which == 0 ? QStringLiteral("/tv") : QStringLiteral("/media/clip.mpg"));
}

// Runs the event loop, sleeping between events, until `done` or `ms` pass.
template <typename Done>
bool spin(Done done, int ms)
{
    return bench::spinUntil(done, ms, 100);
}

struct ThreadTime {
    QString name;
    double seconds = 0;
};

// CPU time of every thread of this process so far, by thread id.
QMap<int, ThreadTime> threadTimes()
{
    QMap<int, ThreadTime> times;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        QFile sched(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (!comm.open(QIODevice::ReadOnly) || !sched.open(QIODevice::ReadOnly))
            continue; // the thread has ended meanwhile
        ThreadTime t;
        t.name = QString::fromUtf8(comm.readAll().trimmed());
        // Nanoseconds on a CPU, then waiting time and time slices.
        t.seconds = sched.readAll().split(' ').value(0).toDouble() / 1e9;
        times.insert(tid.toInt(), t);
    }
    return times;
}

// mpv names its threads "mpv/..." ("mpv/mpv core", "mpv/vo", "mpv/demux");
// the decoder threads that libavcodec starts take the name of the mpv
// thread that starts them.
bool isMpvThread(const QString &name) { return name.startsWith(QLatin1String("mpv/")); }

// Plays for the measured stretch and reports the threads' CPU time.
template <typename Playing>
void measure(benchmark::State &state, const char *label, Playing playing)
{
    const int seconds = bench::playSeconds();
    for (auto _ : state) {
        // How much of the time it really plays, looked at five times a second.
        int looks = 0, played = 0;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &look, [&] {
            ++looks;
            played += playing() ? 1 : 0;
        });
        const QMap<int, ThreadTime> before = threadTimes();
        QElapsedTimer wall;
        wall.start();
        look.start(200);
        bench::dwell(seconds * 1000);
        look.stop();
        const double elapsed = wall.nsecsElapsed() / 1e9;
        const QMap<int, ThreadTime> after = threadTimes();
        state.SetIterationTime(elapsed);
        state.counters["playing_pct"] = looks ? 100.0 * played / looks : 0;

        double ui = 0, mpv = 0, other = 0;
        QMap<QString, double> byName;
        QMap<QString, int> countByName;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const double used = it->seconds - before.value(it.key()).seconds;
            byName[it->name] += used;
            ++countByName[it->name];
            if (it.key() == ::getpid())
                ui += used;
            else if (isMpvThread(it->name))
                mpv += used;
            else
                other += used;
        }
        auto pct = [&](double s) { return s / elapsed * 100.0; };
        state.counters["ui_pct"] = pct(ui);
        state.counters["other_pct"] = pct(other);
        state.counters["mpv_pct"] = pct(mpv);
        state.counters["total_pct"] = pct(ui + mpv + other);
        std::fprintf(stderr, "%s/%d, %.1f s: threads by name, %% of one core:", label, static_cast<int>(state.range(0)),
                     elapsed);
        for (auto it = byName.cbegin(); it != byName.cend(); ++it)
            if (pct(it.value()) >= 0.005)
                std::fprintf(stderr, " %s%s %.2f;", qPrintable(it.key()),
                             countByName[it.key()] > 1 ? qPrintable(QStringLiteral(" (x%1)").arg(countByName[it.key()]))
                                                       : "",
                             pct(it.value()));
        std::fprintf(stderr, "\n");
    }
}

void BM_Program(benchmark::State &state)
{
    test::RealWindows program(service->address(), service->hostPort());
    frmMain1 *main = program.forms->frmMain1();
    main->show();
    MediaPlayerControl *player = program.forms->frmWM()->MediaPlayer1;
    // The clip plays again and again, for longer than the run.
    player->setPlayCount(1000);
    const QString source = sourceFor(static_cast<int>(state.range(0)));
    main->PlayCH({source, PlayerKind::Media, ContentMark::Tv});
    auto playing = [&] { return player->PlayState() == MediaPlayerControl::Playing; };
    if (!spin(playing, 20000)) {
        state.SkipWithError("the source does not play");
        return;
    }
    bench::dwell(3000); // past the start: the overlay, the first buffering
    // How often the status timer moved the knob meanwhile, and how many
    // seconds of the source went by.
    int knobMoves = 0;
    double knob = main->imgPro->Left();
    double played = 0;
    double last = player->CurrentPosition().value_or(0);
    int looks = 0, overlaid = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &look, [&] {
        knobMoves += main->imgPro->Left() != knob ? 1 : 0;
        knob = main->imgPro->Left();
        const double now = player->CurrentPosition().value_or(0);
        played += now >= last ? now - last : now; // the clip starts again
        last = now;
        ++looks;
        overlaid += program.forms->isLoaded(Form::frmWeb) && program.forms->frmWeb()->isVisible() ? 1 : 0;
    });
    look.start(200);
    measure(state, "program", playing);
    state.counters["knob_moves"] = knobMoves;
    state.counters["played_s"] = played;
    // The banner over the video while the stream buffers.
    state.counters["overlay_pct"] = looks ? 100.0 * overlaid / looks : 0;
}

void BM_PlainLibmpv(benchmark::State &state)
{
    QWidget window;
    window.resize(294, 222);
    auto *video = new QWidget(&window);
    video->setAttribute(Qt::WA_NativeWindow);
    video->resize(295, 223);
    window.show();
    mpv_handle *h = mpv_create();
    mpv_set_option_string(h, "wid", QByteArray::number(static_cast<qint64>(video->winId())).constData());
    mpv_set_option_string(h, "vo", "x11");
    mpv_set_option_string(h, "ao", "null");
    // The options the program's player sets that change what mpv does.
    static const char *const options[][2] = {{"idle", "yes"},
                                             {"config", "no"},
                                             {"load-scripts", "no"},
                                             {"ytdl", "no"},
                                             {"osc", "no"},
                                             {"osd-level", "0"},
                                             {"input-default-bindings", "no"},
                                             {"input-vo-keyboard", "no"},
                                             {"input-cursor", "no"},
                                             {"keepaspect", "no"},
                                             {"hwdec", "auto-safe"}};
    for (const auto &o : options)
        mpv_set_option_string(h, o[0], o[1]);
    mpv_set_option_string(h, "loop-file", "inf");
    mpv_initialize(h);
    const QByteArray url = sourceFor(static_cast<int>(state.range(0))).toUtf8();
    const char *load[] = {"loadfile", url.constData(), "replace", nullptr};
    mpv_command(h, load);
    // Nobody reads mpv's events here: mpv keeps them in its queue.
    auto playing = [&] {
        int idle = 1;
        return mpv_get_property(h, "core-idle", MPV_FORMAT_FLAG, &idle) >= 0 && !idle;
    };
    if (spin(playing, 20000)) {
        bench::dwell(3000);
        measure(state, "libmpv", playing);
    } else {
        state.SkipWithError("the source does not play");
    }
    mpv_terminate_destroy(h);
}

// One tick of the status timer that moves the knob, with the repaint that
// follows, while the live channel plays: the timer's share of the UI
// thread's time above.
void BM_StatusTimerTick(benchmark::State &state)
{
    test::RealWindows program(service->address(), service->hostPort());
    frmMain1 *main = program.forms->frmMain1();
    main->show();
    MediaPlayerControl *player = program.forms->frmWM()->MediaPlayer1;
    const QString source = sourceFor(0);
    main->PlayCH({source, PlayerKind::Media, ContentMark::Tv});
    if (!spin([&] { return player->PlayState() == MediaPlayerControl::Playing; }, 20000)) {
        state.SkipWithError("the source does not play");
        return;
    }
    bench::dwell(1000);
    main->Tm1.stop(); // ticked here instead
    qint64 ticks = 0;
    for (auto _ : state) {
        // The knob stands elsewhere before each tick, so that every tick moves it.
        state.PauseTiming();
        main->imgPro->setLeft((ticks++ & 1) ? 20 : 290);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        main->Tm1_Timer();
        QCoreApplication::processEvents(); // the repaint
    }
    main->Tm1.start();
}

BENCHMARK(BM_Program)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PlainLibmpv)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_StatusTimerTick)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

int main(int argc, char **argv) { return bench::runProgramBenchmarks(argc, argv, service); }
