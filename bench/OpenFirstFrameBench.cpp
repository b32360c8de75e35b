// Open to first decoded frame of a local-service clip: the Windows Media
// control over libmpv next to libmpv driven directly with the same outputs.
// Run under an X display (bench/run.sh uses xvfb-run).
#include "BenchMain.h"
#include "components/mpv/MpvMediaPlayer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <mpv/client.h>

#include <clocale>
#include <memory>

namespace {

mivona::test::LocalService *service = nullptr;

QString vo() { return qEnvironmentVariable("MIVONA_VO", QStringLiteral("x11")); }
QString ao() { return qEnvironmentVariable("MIVONA_AO", QStringLiteral("null")); }

QString urlFor(int which)
{
    return service->address() + (which == 0 ? QStringLiteral("/media/clip.mpg") : QStringLiteral("/tv"));
}

// Runs the event loop, sleeping between events, until `done` is true or
// 20 s pass.
template <typename Done>
bool spin(Done done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// Both sides let the stopped file wind down before the next open.
void settle() { mivona::bench::dwell(300); }

void BM_MediaPlayerControl(benchmark::State &state)
{
    QWidget window;
    window.resize(320, 240);
    window.show();
    mivona::MpvOptions options{.vo = vo(), .ao = ao()};
    mivona::MpvMediaPlayer player(&window, options, nullptr);
    // Wakes the event loop now and then, so that `spin` looks at its condition.
    QTimer tick;
    tick.start(20);
    player.setWidth(295);
    player.setHeight(223);
    player.setAutoStart(true);
    bool shown = false;
    QObject::connect(player.player(), &mivona::MpvPlayer::firstFrame, &window, [&] { shown = true; });
    const QString url = urlFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        shown = false;
        QElapsedTimer t;
        t.start();
        player.Open(url);
        if (!spin([&] { return shown; })) {
            state.SkipWithError("no first frame");
            break;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        player.Stop();
        settle();
    }
}

void BM_PlainLibmpv(benchmark::State &state)
{
    QWidget window;
    window.resize(320, 240);
    window.show();
    auto *video = new QWidget(&window);
    video->setAttribute(Qt::WA_NativeWindow);
    video->resize(295, 223);
    video->show();
    mpv_handle *h = mpv_create();
    mpv_set_option_string(h, "wid", QByteArray::number(static_cast<qint64>(video->winId())).constData());
    mpv_set_option_string(h, "vo", vo().toUtf8().constData());
    mpv_set_option_string(h, "ao", ao().toUtf8().constData());
    mpv_set_option_string(h, "idle", "yes");
    mpv_initialize(h);
    const QByteArray url = urlFor(static_cast<int>(state.range(0))).toUtf8();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const char *load[] = {"loadfile", url.constData(), "replace", nullptr};
        mpv_command(h, load);
        bool shown = false;
        while (!shown && t.elapsed() < 20000) {
            mpv_event *e = mpv_wait_event(h, 1);
            shown = e->event_id == MPV_EVENT_PLAYBACK_RESTART;
        }
        if (!shown) {
            state.SkipWithError("no first frame");
            break;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        const char *stop[] = {"stop", nullptr};
        mpv_command(h, stop);
        while (mpv_wait_event(h, 1)->event_id != MPV_EVENT_IDLE) {
        }
        settle();
    }
    mpv_terminate_destroy(h);
}

// 0: a 10 s MPEG-PS file, 1: a looping live channel.
BENCHMARK(BM_MediaPlayerControl)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_PlainLibmpv)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return mivona::bench::runWithLocalService(argc, argv, service);
}
