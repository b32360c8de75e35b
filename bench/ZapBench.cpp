// Channel zap: from the key press to the first decoded frame of the channel,
// next to plain libmpv opening the stream the channel ends up at.
//
// The first zap to a host runs the whole rollover of "mms://host/imbclivetv"
// (mmsh, mmst, http, with the probe of the host meanwhile), against three
// kinds of host: the local service, which refuses MMS; the local service as
// an ordinary web server, which streams to any GET; and a host that accepts
// and never answers, where the player can only give up. Plain libmpv opens
// the final http stream in a new mpv each time.
//
// Later zaps switch back and forth between two channels of a host whose
// scheme the program remembers, next to plain libmpv switching between the
// same streams with "loadfile ... replace" (the yardstick, over_mpv) and
// to plain libmpv opening the stream in a new mpv (the floor, over_floor). The same windows playing the
// final addresses through PlayCH separate the cost of getting to the stream
// from the player's.
//
// The libmpv rows run first, so that each program row can give its ratio
// to them (over_mpv). The program side is the program's windows in this
// process with the real components; the key goes to the main window as a
// key event, where the application-wide hook takes it, exactly as a key
// from the X server would. Run under an X display (bench/run.sh uses
// xvfb-run).
#include "BenchMain.h"
#include "RealProgram.h"
#include "TestHttpServer.h"
#include "components/mpv/MpvMediaPlayer.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWM.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <mpv/client.h>

#include <algorithm>
#include <clocale>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace mivona;

test::LocalService *service = nullptr;

QString vo() { return qEnvironmentVariable("MIVONA_VO", QStringLiteral("x11")); }
QString ao() { return qEnvironmentVariable("MIVONA_AO", QStringLiteral("null")); }

// The pause between zaps: the channel plays a moment before the next key.
constexpr int dwellMs = 500;

// Runs the event loop, sleeping between events, until `done` is true or
// 20 s pass. A timer wakes it now and then to look at `done`; `done` is
// also asked after every batch of events, so it can note when a state of
// the player first shows.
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

using bench::median;
using bench::msSince;
void dwell(int ms = dwellMs) { bench::dwell(ms); }

// ------------------------------------------------------------ the hosts

enum class Host {
    MmsRefusing, // the local service: MMS over HTTP gets 400, MMS over TCP is dropped
    PlainHttp,   // the local service as a web server that knows nothing of MMS
    Silent,      // accepts and never answers
};

// The other two hosts are made on first use and gone before the
// application object.
std::unique_ptr<test::LocalService> plainService;
std::unique_ptr<test::RawTcpServer> silentServer;

// "127.0.0.1:PORT" of the host; empty when it could not be started.
QString hostPort(Host host)
{
    switch (host) {
    case Host::MmsRefusing:
        return service->hostPort();
    case Host::PlainHttp:
        if (!plainService) {
            plainService = std::make_unique<test::LocalService>();
            if (!plainService->startPlainHttp()) {
                plainService.reset();
                return QString();
            }
        }
        return plainService->hostPort();
    case Host::Silent:
        if (!silentServer)
            silentServer = std::make_unique<test::RawTcpServer>(test::RawTcpServer::neverAnswer());
        return QStringLiteral("127.0.0.1:") + QString::number(silentServer->port());
    }
    return QString();
}

QString finalUrl(Host host, const char *path)
{
    return QStringLiteral("http://") + hostPort(host) + QLatin1String(path);
}

// A hotkey channel (Ctrl + Alt + key) and the path of the http stream it
// ends up playing on its host.
struct Channel {
    Qt::Key key;
    const char *text;
    const char *finalPath;
};
// mms://host/imbclivetv and mms://host/park: rolled over to http.
constexpr Channel channelM{Qt::Key_M, "m", "/imbclivetv"};
constexpr Channel channelI{Qt::Key_I, "i", "/park"};
// http://host/onair/H_2TV.asx, a playlist naming /live/h2tv.
constexpr Channel channel2{Qt::Key_2, "2", "/live/h2tv"};

// Plain libmpv's medians, for the program rows' ratios.
std::map<QString, double> libmpvFirstOpenMs;
std::map<QString, double> libmpvZapMs;

QString zapKey(Host host, const Channel &a, const Channel &b)
{
    return hostPort(host) + QLatin1String(a.text) + QLatin1String(b.text);
}

// The program's time over plain libmpv's for the same case, when that ran.
void setOverMpv(benchmark::State &state, double ms, const std::map<QString, double> &libmpv, const QString &key)
{
    const auto found = libmpv.find(key);
    if (found != libmpv.end() && found->second > 0)
        state.counters["over_mpv"] = ms / found->second;
}

// The counters of zaps back and forth; returns zap_ms, the mean of the
// two directions' medians. Two streams may start at different speeds, and
// the median of all zaps would then jump between the two. The spread is
// that of all zaps: the fastest and the slowest.
double reportZaps(benchmark::State &state, const std::vector<double> (&samples)[2])
{
    const double a = median(samples[0]);
    const double b = median(samples[1]);
    state.counters["to_a_median_ms"] = a;
    state.counters["to_b_median_ms"] = b;
    state.counters["zap_ms"] = (a + b) / 2;
    std::vector<double> all = samples[0];
    all.insert(all.end(), samples[1].begin(), samples[1].end());
    if (!all.empty()) {
        state.counters["min_ms"] = *std::min_element(all.begin(), all.end());
        state.counters["max_ms"] = *std::max_element(all.begin(), all.end());
    }
    return (a + b) / 2;
}

// A zap's time over the floor: plain libmpv opening the same host's stream
// in a new mpv.
void setOverFloor(benchmark::State &state, double ms, const QString &hostPort)
{
    const auto found = libmpvFirstOpenMs.find(hostPort);
    if (found != libmpvFirstOpenMs.end() && found->second > 0)
        state.counters["over_floor"] = ms / found->second;
}

// ------------------------------------------------------------ the program

// The program's windows with the real components, its service the local
// one, made once: the main window shown, its load step run, the hook
// installed.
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

    // The player window's player, the window made if it is not there.
    MpvPlayer *player() const
    {
        return static_cast<MpvMediaPlayer *>(m_real.forms->frmWM()->MediaPlayer1)->player();
    }
    int protocolTimeoutSeconds() const { return m_real.context.settings.protocolTimeoutSeconds; }

    // Where the hotkeys' channels are; the hook reads it at each key.
    void setChannelHost(const QString &hostPort) { m_real.context.settings.channelHost = hostPort; }

    // As after the program starts: no scheme memory of any host, and no
    // player window until a channel plays.
    void forgetHosts()
    {
        m_real.forms->unload(Form::frmWM);
        m_real.remakeComponents();
    }

    // Ctrl + Alt + the channel's key, pressed and let go, as the X server
    // gives it.
    void pressChannelKey(const Channel &channel)
    {
        QWindow *window = m_main->windowHandle();
        const Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::AltModifier;
        const QString text = QLatin1String(channel.text);
        QKeyEvent press(QEvent::KeyPress, channel.key, held, text);
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, channel.key, held, text);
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

// The first zap to `host`: Ctrl + Alt + M with nothing known of the host,
// so that the rollover runs in full. The time runs to the first frame, on
// the silent host to the player giving up; rollover_ms is the part until
// the http attempt begins, http_open_ms the rest.
void BM_ProgramFirstZap(benchmark::State &state, Host host)
{
    const QString hp = hostPort(host);
    if (hp.isEmpty()) {
        state.SkipWithError("the host did not start");
        return;
    }
    Program &p = program();
    p.setChannelHost(hp);
    const QString mmsh = QStringLiteral("mmsh://") + hp + QLatin1String(channelM.finalPath);
    const QString http = finalUrl(host, channelM.finalPath);
    const bool silent = host == Host::Silent;
    std::vector<double> samples, rollover, httpOpen;
    for (auto _ : state) {
        p.forgetHosts();
        // The old player's mpv goes meanwhile, not during the zap.
        dwell();
        QElapsedTimer t;
        t.start();
        p.pressChannelKey(channelM);
        // The key made the player window; the player is gone again soon
        // after it gives up.
        QPointer<MpvPlayer> player = p.player();
        if (player->currentAddress() != mmsh) {
            state.SkipWithError(qPrintable(QStringLiteral("the zap began at ") + player->currentAddress()));
            break;
        }
        QObject scope;
        bool shown = false;
        bool failed = false;
        QString shownAddress;
        QObject::connect(player, &MpvPlayer::firstFrame, &scope, [&] {
            shown = true;
            shownAddress = player->currentAddress();
        });
        QObject::connect(player, &MpvPlayer::failed, &scope, [&] { failed = true; });
        double httpAt = -1;
        spin([&] {
            if (httpAt < 0 && player && player->currentAddress() == http)
                httpAt = msSince(t);
            return shown || failed;
        });
        const double ms = msSince(t);
        if (silent ? !failed : !shown) {
            state.SkipWithError(silent ? "the player did not give up" : "no first frame");
            break;
        }
        // The whole rollover ran: the last attempt was the http one, and
        // its stream is the one shown.
        if (httpAt < 0) {
            state.SkipWithError("the rollover did not come to http");
            break;
        }
        if (!silent && shownAddress != http) {
            state.SkipWithError(qPrintable(QStringLiteral("first frame of ") + shownAddress));
            break;
        }
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
        rollover.push_back(httpAt);
        httpOpen.push_back(ms - httpAt);
    }
    const double total = median(samples);
    state.counters["rollover_ms"] = median(rollover);
    if (silent) {
        const double timeouts = 3.0 * std::max(1, p.protocolTimeoutSeconds()) * 1000;
        state.counters["give_up_ms"] = total;
        state.counters["timeouts_ms"] = timeouts;
        state.counters["over_timeouts"] = total / timeouts;
    } else {
        state.counters["median_ms"] = total;
        state.counters["http_open_ms"] = median(httpOpen);
        setOverMpv(state, total, libmpvFirstOpenMs, hp);
    }
}

// Zaps back and forth: `start(0)` and `start(1)` each begin one channel;
// the time runs until the player shows the new channel's first frame, which
// must come from `finalUrls[to]`. Returns zap_ms.
double zap(benchmark::State &state, const QString (&finalUrls)[2], const std::function<void(int)> &start)
{
    Program &p = program();
    MpvPlayer *player = p.player();
    QObject scope;
    bool shown = false;
    QString shownAddress;
    QObject::connect(player, &MpvPlayer::firstFrame, &scope, [&] {
        shown = true;
        shownAddress = player->currentAddress();
    });
    // Both channels play once first: from then on the program knows how
    // to reach their host.
    for (int to : {0, 1}) {
        shown = false;
        start(to);
        if (!spin([&] { return shown; })) {
            state.SkipWithError("a channel shows no picture");
            return 0;
        }
        dwell();
    }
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
        const double ms = msSince(t);
        // The frame must be the new channel's, from the stream it resolves to.
        if (shownAddress != finalUrls[to]) {
            state.SkipWithError(qPrintable(QStringLiteral("first frame of ") + shownAddress));
            break;
        }
        state.SetIterationTime(ms / 1000);
        samples[to].push_back(ms);
        to ^= 1;
        dwell();
    }
    return reportZaps(state, samples);
}

// a and b by their hotkeys on `host`.
void BM_ProgramHotkeyZap(benchmark::State &state, Host host, Channel a, Channel b)
{
    const QString hp = hostPort(host);
    if (hp.isEmpty()) {
        state.SkipWithError("the host did not start");
        return;
    }
    program().setChannelHost(hp);
    const QString urls[2] = {finalUrl(host, a.finalPath), finalUrl(host, b.finalPath)};
    const double ms = zap(state, urls, [&](int to) { program().pressChannelKey(to == 0 ? a : b); });
    setOverMpv(state, ms, libmpvZapMs, zapKey(host, a, b));
    setOverFloor(state, ms, hp);
}

// The hotkeys M and 2 of the local service by their addresses through
// PlayCH: the hook's share is the difference to the hotkey zap.
void BM_ProgramPlayChChannelZap(benchmark::State &state)
{
    const QString urls[2] = {finalUrl(Host::MmsRefusing, channelM.finalPath), finalUrl(Host::MmsRefusing, channel2.finalPath)};
    const double ms = zap(state, urls, [](int to) {
        program().play(to == 0 ? QStringLiteral("mms://") + service->hostPort() + QLatin1String(channelM.finalPath)
                               : service->address() + QStringLiteral("/onair/H_2TV.asx"));
    });
    setOverMpv(state, ms, libmpvZapMs, zapKey(Host::MmsRefusing, channelM, channel2));
    setOverFloor(state, ms, service->hostPort());
}

// Their final http streams through PlayCH.
void BM_ProgramPlayChHttpZap(benchmark::State &state)
{
    const QString urls[2] = {finalUrl(Host::MmsRefusing, channelM.finalPath), finalUrl(Host::MmsRefusing, channel2.finalPath)};
    const double ms = zap(state, urls, [&](int to) { program().play(urls[to]); });
    setOverMpv(state, ms, libmpvZapMs, zapKey(Host::MmsRefusing, channelM, channel2));
    setOverFloor(state, ms, service->hostPort());
}

// ------------------------------------------------------------ plain libmpv

// libmpv drawing into a window of the player window's size, set up as the
// player component sets it up; the first frame is mpv's playback restart,
// as the player component takes it.
class PlainMpv {
public:
    PlainMpv()
    {
        m_window.resize(294, 222);
        m_window.show();
        m_video = new QWidget(&m_window);
        m_video->setAttribute(Qt::WA_NativeWindow);
        m_video->resize(295, 223);
        m_video->show();
        spin([&] { return m_window.windowHandle() && m_window.windowHandle()->isExposed(); });
    }
    ~PlainMpv() { destroy(); }

    void create()
    {
        destroy();
        m_handle = mpv_create();
        mpv_set_option_string(m_handle, "wid", QByteArray::number(static_cast<qint64>(m_video->winId())).constData());
        mpv_set_option_string(m_handle, "vo", vo().toUtf8().constData());
        mpv_set_option_string(m_handle, "ao", ao().toUtf8().constData());
        mpv_set_option_string(m_handle, "idle", "yes");
        // As the player component has it: no script looks at the address first.
        mpv_set_option_string(m_handle, "ytdl", "no");
        mpv_set_option_string(m_handle, "load-scripts", "no");
        mpv_initialize(m_handle);
    }

    void destroy()
    {
        if (m_handle)
            mpv_terminate_destroy(m_handle);
        m_handle = nullptr;
    }

    // loadfile replace, then waits up to 20 s for the first frame.
    bool load(const QString &url)
    {
        const QByteArray target = url.toUtf8();
        const char *cmd[] = {"loadfile", target.constData(), "replace", nullptr};
        mpv_command(m_handle, cmd);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            if (mpv_wait_event(m_handle, 1)->event_id == MPV_EVENT_PLAYBACK_RESTART)
                return true;
        }
        return false;
    }

    // mpv's events are drained meanwhile, so that none is left over.
    void dwell()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < dwellMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            mpv_wait_event(m_handle, 0.01);
        }
    }

private:
    QWidget m_window;
    QWidget *m_video = nullptr;
    mpv_handle *m_handle = nullptr;
};

// The channel's final http stream opened in a new mpv each time, timed
// from loadfile; create_ms is the making of the mpv before it, which the
// program's first zap pays within its time.
void BM_PlainLibmpvFirstOpen(benchmark::State &state, Host host)
{
    const QString hp = hostPort(host);
    if (hp.isEmpty()) {
        state.SkipWithError("the host did not start");
        return;
    }
    const QString url = finalUrl(host, channelM.finalPath);
    PlainMpv mpv;
    std::vector<double> samples, creation;
    for (auto _ : state) {
        QElapsedTimer c;
        c.start();
        mpv.create();
        creation.push_back(msSince(c));
        QElapsedTimer t;
        t.start();
        if (!mpv.load(url)) {
            state.SkipWithError("no first frame");
            break;
        }
        const double ms = msSince(t);
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
        mpv.destroy();
        // As on the program side, a pause before the next first open.
        dwell();
    }
    const double ms = median(samples);
    state.counters["median_ms"] = ms;
    state.counters["create_ms"] = median(creation);
    libmpvFirstOpenMs[hp] = ms;
}

// Between the final http streams of a and b on `host`, in one mpv.
void BM_PlainLibmpvZap(benchmark::State &state, Host host, Channel a, Channel b)
{
    const QString hp = hostPort(host);
    if (hp.isEmpty()) {
        state.SkipWithError("the host did not start");
        return;
    }
    const QString urls[2] = {finalUrl(host, a.finalPath), finalUrl(host, b.finalPath)};
    PlainMpv mpv;
    mpv.create();
    if (!mpv.load(urls[1])) {
        state.SkipWithError("the first stream shows no picture");
        return;
    }
    mpv.dwell();
    std::vector<double> samples[2];
    int to = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!mpv.load(urls[to])) {
            state.SkipWithError("no first frame");
            break;
        }
        const double ms = msSince(t);
        state.SetIterationTime(ms / 1000);
        samples[to].push_back(ms);
        to ^= 1;
        mpv.dwell();
    }
    libmpvZapMs[zapKey(host, a, b)] = reportZaps(state, samples);
}

// A first zap costs seconds where the host is slow to answer, so few of
// them; the whole run stays within about two minutes.
constexpr int firstZaps = 5;
constexpr int silentFirstZaps = 3;
constexpr int laterZaps = 12;

BENCHMARK_CAPTURE(BM_PlainLibmpvFirstOpen, mms_refusing, Host::MmsRefusing)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(firstZaps);
BENCHMARK_CAPTURE(BM_PlainLibmpvFirstOpen, plain_http, Host::PlainHttp)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(firstZaps);
BENCHMARK_CAPTURE(BM_ProgramFirstZap, mms_refusing, Host::MmsRefusing)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(firstZaps);
BENCHMARK_CAPTURE(BM_ProgramFirstZap, plain_http, Host::PlainHttp)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(firstZaps);
BENCHMARK_CAPTURE(BM_ProgramFirstZap, silent, Host::Silent)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(silentFirstZaps);

// On the local service the hotkey channel M and the playlist channel 2; on
// the plain web server two "mms://" channels, both reached over http once
// the host is known.
BENCHMARK_CAPTURE(BM_PlainLibmpvZap, mms_refusing_M_2, Host::MmsRefusing, channelM, channel2)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(laterZaps);
BENCHMARK_CAPTURE(BM_PlainLibmpvZap, plain_http_M_I, Host::PlainHttp, channelM, channelI)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(laterZaps);
BENCHMARK_CAPTURE(BM_ProgramHotkeyZap, mms_refusing_M_2, Host::MmsRefusing, channelM, channel2)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(laterZaps);
BENCHMARK_CAPTURE(BM_ProgramHotkeyZap, plain_http_M_I, Host::PlainHttp, channelM, channelI)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(laterZaps);
BENCHMARK(BM_ProgramPlayChChannelZap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(laterZaps);
BENCHMARK(BM_ProgramPlayChHttpZap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(laterZaps);

} // namespace

int main(int argc, char **argv)
{
    mivona::test::prepareWebEngineEnvironment();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    const int result = mivona::bench::runWithLocalService(argc, argv, service);
    theProgram.reset();
    plainService.reset();
    silentServer.reset();
    return result;
}
