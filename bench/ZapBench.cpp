// Channel zap: from the key press to the first decoded frame of the new
// channel, switching back and forth between two channels of the local
// service, next to plain libmpv switching between the same streams with
// "loadfile ... replace".
//
// The program side is the program's windows in this process with the real
// components; the key goes to the main window as a key event, where the
// application-wide hook takes it, exactly as a key from the X server would.
// Its hotkeys play "mms://host/imbclivetv" (the rollover tries mmsh and mmst
// before http) and "http://host/onair/H_2TV.asx" (a playlist naming
// "/live/h2tv"). The same windows playing the two final http streams through
// PlayCH separate the cost of getting to the stream from the player's.
// Run under an X display (bench/run.sh uses xvfb-run).
#include "BenchMain.h"
#include "RealProgram.h"
#include "Fakes.h"
#include "components/RealComponents.h"
#include "components/mpv/MpvMediaPlayer.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "platform/QtPlatform.h"
#include "playback/frmWM.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <mpv/client.h>

#include <algorithm>
#include <clocale>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using namespace mivona;

test::LocalService *service = nullptr;

QString vo() { return qEnvironmentVariable("MIVONA_VO", QStringLiteral("x11")); }
QString ao() { return qEnvironmentVariable("MIVONA_AO", QStringLiteral("null")); }

// The pause between zaps: the channel plays a moment before the next key.
constexpr int dwellMs = 500;

// Runs the event loop, sleeping between events, until `done` is true or
// 20 s pass. A timer wakes it now and then to look at `done`.
template <typename Done>
bool spin(Done done)
{
    QTimer tick;
    tick.start(20);
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

void dwell(int ms = dwellMs)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The program's windows with the real components against the local service,
// made once: the main window shown, its load step run, the hook installed.
class Program {
public:
    Program() : m_real(service->address(), service->hostPort())
    {
        m_real.context.settings.vo = vo();
        m_real.context.settings.ao = ao();
        m_real.remakeComponents();
        m_main = m_real.forms->frmMain1();
        m_main->show();
        spin([&] { return m_main->windowHandle() && m_main->windowHandle()->isExposed(); });
    }

    frmMain1 *main() const { return m_main; }
    MpvPlayer *player() const
    {
        return static_cast<MpvMediaPlayer *>(m_real.forms->frmWM()->MediaPlayer1)->player();
    }

    // Ctrl + Alt + `key`, pressed and let go, as the X server gives it.
    void pressChannelKey(Qt::Key key, const QString &text)
    {
        QWindow *window = m_main->windowHandle();
        const Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::AltModifier;
        QKeyEvent press(QEvent::KeyPress, key, held, text);
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, key, held, text);
        QCoreApplication::sendEvent(window, &release);
    }

    void play(const QString &address)
    {
        QString source = address;
        QString kind = QStringLiteral("M");
        QString mark = QStringLiteral("티");
        m_main->PlayCH(source, kind, mark);
    }

private:
    test::RealWindows m_real;
    frmMain1 *m_main = nullptr;
};

// Made on first use, gone before the application object.
std::unique_ptr<Program> theProgram;

Program &program()
{
    if (!theProgram)
        theProgram = std::make_unique<Program>();
    return *theProgram;
}

// The streams both sides end up playing.
const QString finalPaths[2] = {QStringLiteral("/imbclivetv"), QStringLiteral("/live/h2tv")};

// Zaps back and forth: `start(0)` and `start(1)` each begin one channel;
// the time runs until the player shows the new channel's first frame.
void zap(benchmark::State &state, const std::function<void(int)> &start)
{
    Program &p = program();
    MpvPlayer *player = p.player();
    bool shown = false;
    QString shownAddress;
    const QMetaObject::Connection connection = QObject::connect(player, &MpvPlayer::firstFrame, player, [&] {
        shown = true;
        shownAddress = player->currentAddress();
    });
    // The second channel plays when the first zap comes.
    start(1);
    if (!spin([&] { return shown; })) {
        state.SkipWithError("the first channel shows no picture");
        QObject::disconnect(connection);
        return;
    }
    dwell();
    std::vector<double> samples[2];
    int to = 0;
    for (auto _ : state) {
        shown = false;
        QElapsedTimer t;
        t.start();
        start(to);
        if (!spin([&] { return shown; })) {
            state.SkipWithError("no first frame");
            break;
        }
        const double seconds = t.nsecsElapsed() / 1e9;
        // The frame must be the new channel's, from the stream it resolves to.
        if (shownAddress != service->address() + finalPaths[to]) {
            state.SkipWithError(qPrintable(QStringLiteral("first frame of ") + shownAddress));
            break;
        }
        state.SetIterationTime(seconds);
        samples[to].push_back(seconds * 1000);
        to ^= 1;
        dwell();
    }
    QObject::disconnect(connection);
    state.counters["to_a_median_ms"] = median(samples[0]);
    state.counters["to_b_median_ms"] = median(samples[1]);
}

// a: Ctrl + Alt + M (mms://host/imbclivetv), b: Ctrl + Alt + 2 (the playlist).
void BM_ProgramHotkeyZap(benchmark::State &state)
{
    zap(state, [](int to) {
        if (to == 0)
            program().pressChannelKey(Qt::Key_M, QStringLiteral("m"));
        else
            program().pressChannelKey(Qt::Key_2, QStringLiteral("2"));
    });
}

// The hotkeys' own two addresses through PlayCH: the hook's share is the
// difference to the hotkey zap.
void BM_ProgramPlayChChannelZap(benchmark::State &state)
{
    zap(state, [](int to) {
        program().play(to == 0 ? QStringLiteral("mms://") + service->hostPort() + QStringLiteral("/imbclivetv")
                               : service->address() + QStringLiteral("/onair/H_2TV.asx"));
    });
}

// a: http://host/imbclivetv, b: http://host/live/h2tv, through PlayCH.
void BM_ProgramPlayChHttpZap(benchmark::State &state)
{
    zap(state, [](int to) { program().play(service->address() + finalPaths[to]); });
}

// a: http://host/imbclivetv, b: http://host/live/h2tv, with loadfile replace
// into a window of the player window's size; the first frame is mpv's
// playback restart, as the player component takes it.
void BM_PlainLibmpvZap(benchmark::State &state)
{
    QWidget window;
    window.resize(294, 222);
    window.show();
    auto *video = new QWidget(&window);
    video->setAttribute(Qt::WA_NativeWindow);
    video->resize(295, 223);
    video->show();
    spin([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    mpv_handle *h = mpv_create();
    mpv_set_option_string(h, "wid", QByteArray::number(static_cast<qint64>(video->winId())).constData());
    mpv_set_option_string(h, "vo", vo().toUtf8().constData());
    mpv_set_option_string(h, "ao", ao().toUtf8().constData());
    mpv_set_option_string(h, "idle", "yes");
    // As the player component has it: no script looks at the address first.
    mpv_set_option_string(h, "ytdl", "no");
    mpv_set_option_string(h, "load-scripts", "no");
    mpv_initialize(h);
    const QByteArray urls[2] = {(service->address() + finalPaths[0]).toUtf8(), (service->address() + finalPaths[1]).toUtf8()};
    auto load = [&](int to) {
        const char *cmd[] = {"loadfile", urls[to].constData(), "replace", nullptr};
        mpv_command(h, cmd);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            if (mpv_wait_event(h, 1)->event_id == MPV_EVENT_PLAYBACK_RESTART)
                return true;
        }
        return false;
    };
    auto dwellWithMpv = [&] {
        // mpv's events are drained meanwhile, so that none is left over.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < dwellMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            mpv_wait_event(h, 0.01);
        }
    };
    if (!load(1)) {
        state.SkipWithError("the first stream shows no picture");
        mpv_terminate_destroy(h);
        return;
    }
    dwellWithMpv();
    std::vector<double> samples[2];
    int to = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!load(to)) {
            state.SkipWithError("no first frame");
            break;
        }
        const double seconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        samples[to].push_back(seconds * 1000);
        to ^= 1;
        dwellWithMpv();
    }
    state.counters["to_a_median_ms"] = median(samples[0]);
    state.counters["to_b_median_ms"] = median(samples[1]);
    mpv_terminate_destroy(h);
}

BENCHMARK(BM_ProgramHotkeyZap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(16);
BENCHMARK(BM_ProgramPlayChChannelZap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(16);
BENCHMARK(BM_ProgramPlayChHttpZap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(16);
BENCHMARK(BM_PlainLibmpvZap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(16);

} // namespace

int main(int argc, char **argv)
{
    mivona::test::prepareWebEngineEnvironment();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    const int result = mivona::bench::runWithLocalService(argc, argv, service);
    theProgram.reset();
    return result;
}
