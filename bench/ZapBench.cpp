// Channel zap: from the key press to the new channel on the screen, next to
// plain libmpv switching between the same streams with "loadfile ...
// replace" (the yardstick).
//
// The headline row, BM_ZapOnScreen, times what the member sees. The program
// draws a new stream under cover: a new libmpv instance draws into a window
// under the old instance's picture, and while the stream buffers the banner
// window (frmWeb) stands over the video area; both go when mpv reports its
// playback restart. A restart is therefore not yet a picture on the screen:
// the X server still has to uncover the new window and mpv to draw into it
// again. So the time runs to the first look at the video area on the screen
// that shows the new channel, and the same goes for the yardstick, drawn by
// the same video output (MIVONA_VO, x11 by default) into a window of the
// player window's size:
//  - The program's time starts when Ctrl + Alt + the channel's key leave for
//    the X server through XTest, so that it comes to the program as the
//    member's keyboard gives it; the yardstick's when loadfile is issued.
//  - A thread with an X connection of its own reads the video area back from
//    the X server one look after the other, as fast as the server answers
//    (into shared memory where the server has MIT-SHM), and stamps each look
//    when its answer is in: the picture was on the screen by then.
//  - A look shows a channel when its signature, the mean colours of a coarse
//    grid over the area, comes within a tolerance of that channel's, learnt
//    from looks while it played steadily. The two channels are the local
//    service's two pictures (/imbclivetv and /park, hotkeys M and I), unlike
//    each other and unlike black or the dark banner, which therefore never
//    count; nor does the old channel.
//  - Program and yardstick zap in turn, each to the same channel, 40 zaps
//    each with the usual pause between, so that a slow moment of the machine
//    falls on both alike; each player plays on while the other zaps.
// Next to the screen times the row keeps the restart times of both (the
// player's firstFrame and mpv's playback-restart event), the key's way into
// the program, and the longest time its UI thread was busy in a zap, which
// show where the program's time goes.
//
// The other rows time mpv's playback restart as the player component
// reports it (firstFrame), not the screen. The first zap to a host runs the
// whole rollover of "mms://host/imbclivetv" (mmsh, mmst, http, with the
// probe of the host meanwhile), against three kinds of host: the local
// service, which refuses MMS; the local service as an ordinary web server,
// which streams to any GET; and a host that accepts and never answers,
// where the player can only give up. Plain libmpv opens the final http
// stream in a new mpv each time.
//
// Later zaps switch back and forth between two channels of a host whose
// scheme the program remembers, next to plain libmpv switching between the
// same streams with "loadfile ... replace" (over_mpv) and to plain libmpv
// opening the stream in a new mpv (the floor, over_floor). The same windows
// playing the final addresses through PlayCH separate the cost of getting to
// the stream from the player's.
//
// The libmpv rows of these run first, so that each program row can give its
// ratio to them (over_mpv). The program side is the program's windows in
// this process with the real components; in these rows the key goes to the
// main window as a key event, where the application-wide hook takes it, as a
// key from the X server would. Run under an X display (bench/run.sh uses
// xvfb-run).
#include "BenchSupport.h"
#include "RealProgram.h"
#include "TestHttpServer.h"
#include "WindowManager.h"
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
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <mpv/client.h>

#include <xcb/xcb.h>
#include <xcb/shm.h>
#include <xcb/xtest.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace mivona;

test::LocalService *service = nullptr;

QString vo() { return qEnvironmentVariable("MIVONA_VO", QStringLiteral("x11")); }
QString ao() { return qEnvironmentVariable("MIVONA_AO", QStringLiteral("null")); }

// The pause between zaps: the channel plays a moment before the next key.
constexpr int dwellMs = 500;

// Runs the event loop until `done` is true or 30 s pass, looking at `done`
// at least every 20 ms, so that it can note when a state of the player
// first shows.
template <typename Done>
bool spin(Done done)
{
    return bench::spinUntil(done, 30000, 20);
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

using bench::Channel;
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
    MpvPlayer *player() const { return static_cast<MpvMediaPlayer *>(m_real.forms->frmWM()->MediaPlayer1)->player(); }
    int protocolTimeoutSeconds() const { return m_real.context.settings.protocolTimeoutSeconds; }
    int fetchTimeoutSeconds() const { return m_real.context.settings.fetchTimeoutSeconds; }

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
    void pressChannelKey(const Channel &channel) { bench::pressChannelKey(m_main->windowHandle(), channel); }

    void play(const QString &address) { m_main->PlayCH({address, PlayerKind::Media, ContentMark::Tv}); }

    // The main window's X window, which is given the keyboard.
    quint64 mainWindow() const { return test::xid(m_main); }

    // Where the player window shows its video on the screen (the control is
    // a pixel larger than its window, which clips it); empty before the
    // player window is there.
    QRect videoOnScreen() const
    {
        frmWM *wm = m_real.forms->ifLoaded<frmWM>(Form::frmWM);
        if (!wm || !wm->isVisible())
            return {};
        using test::WindowManager;
        return WindowManager::onScreen(test::xid(wm->MediaPlayer1->widget())) & WindowManager::onScreen(test::xid(wm));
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
        // Every try but the last is cut at the protocol time-out; the last
        // one waits the whole fetch time-out.
        const double timeouts =
            (2.0 * std::max(1, p.protocolTimeoutSeconds()) + std::max(1, p.fetchTimeoutSeconds())) * 1000;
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
    const QString urls[2] = {finalUrl(Host::MmsRefusing, channelM.finalPath),
                             finalUrl(Host::MmsRefusing, channel2.finalPath)};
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
    const QString urls[2] = {finalUrl(Host::MmsRefusing, channelM.finalPath),
                             finalUrl(Host::MmsRefusing, channel2.finalPath)};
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
    explicit PlainMpv(QPoint at = QPoint())
    {
        m_window.resize(294, 222);
        if (!at.isNull())
            m_window.move(at);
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
        // The player's control fits the video to its size, as here.
        mpv_set_option_string(m_handle, "keepaspect", "no");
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
        startLoad(url);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            if (mpv_wait_event(m_handle, 1)->event_id == MPV_EVENT_PLAYBACK_RESTART)
                return true;
        }
        return false;
    }

    // loadfile replace, and nothing else.
    void startLoad(const QString &url)
    {
        const QByteArray target = url.toUtf8();
        const char *cmd[] = {"loadfile", target.constData(), "replace", nullptr};
        mpv_command(m_handle, cmd);
    }

    // Takes mpv's events, waiting up to `seconds` for the first; true when
    // a playback restart was among them.
    bool restarted(double seconds)
    {
        bool restart = false;
        for (const mpv_event *e = mpv_wait_event(m_handle, seconds); e->event_id != MPV_EVENT_NONE;
             e = mpv_wait_event(m_handle, 0))
            restart = restart || e->event_id == MPV_EVENT_PLAYBACK_RESTART;
        return restart;
    }

    // Where the video shows on the screen.
    QRect videoOnScreen() const
    {
        using test::WindowManager;
        return WindowManager::onScreen(test::xid(m_video)) & WindowManager::onScreen(test::xid(&m_window));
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

// ------------------------------------------------------------ the screen

// One clock for the UI thread and the looking thread alike.
std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double msBetween(std::int64_t from, std::int64_t to) { return (to - from) / 1e6; }

// A look at the video area in short: the mean colour of each cell of a
// coarse grid. The test pictures move (the clock and the running strip of
// the one, the caption of both) but keep their large fields of colour,
// which the means follow and the moving details barely touch.
constexpr int gridColumns = 8;
constexpr int gridRows = 6;
struct Signature {
    std::array<float, gridColumns * gridRows * 3> cells{};
};

// `pixels` as the X server gives a 24-bit screen: 32 bits each, blue in the
// lowest byte. Every second pixel of every second line is enough.
Signature signatureOf(const std::uint32_t *pixels, int width, int height)
{
    Signature s;
    std::array<int, gridColumns * gridRows> counts{};
    for (int y = 0; y < height; y += 2) {
        const std::uint32_t *line = pixels + std::size_t(y) * width;
        const int row = y * gridRows / height;
        for (int x = 0; x < width; x += 2) {
            const int cell = row * gridColumns + x * gridColumns / width;
            const std::uint32_t p = line[x];
            s.cells[cell * 3] += (p >> 16) & 0xFF;
            s.cells[cell * 3 + 1] += (p >> 8) & 0xFF;
            s.cells[cell * 3 + 2] += p & 0xFF;
            ++counts[cell];
        }
    }
    for (std::size_t i = 0; i < counts.size(); ++i)
        for (std::size_t c = 0; c < 3; ++c)
            s.cells[i * 3 + c] /= float(std::max(1, counts[i]));
    return s;
}

// An area of one colour: black, or the banner's dark blue.
Signature flatSignature(QRgb colour)
{
    Signature s;
    for (std::size_t i = 0; i < s.cells.size(); i += 3) {
        s.cells[i] = float(qRed(colour));
        s.cells[i + 1] = float(qGreen(colour));
        s.cells[i + 2] = float(qBlue(colour));
    }
    return s;
}

// The mean difference per cell and colour, 0 to 255.
double distance(const Signature &a, const Signature &b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.cells.size(); ++i)
        sum += std::abs(a.cells[i] - b.cells[i]);
    return sum / double(a.cells.size());
}

Signature meanOf(const std::vector<Signature> &looks)
{
    Signature mean;
    for (const Signature &s : looks)
        for (std::size_t i = 0; i < mean.cells.size(); ++i)
            mean.cells[i] += s.cells[i];
    for (float &v : mean.cells)
        v /= float(std::max<std::size_t>(1, looks.size()));
    return mean;
}

// Where MIVONA_SCREENSHOTS names a folder, the first zap of each side
// leaves there its last look before the new channel and its first look of
// it, to see what was taken for the new channel. (Keeping every look that
// might be the last before it slows the looks down.)
bool keepingPictures() { return !qEnvironmentVariableIsEmpty("MIVONA_SCREENSHOTS"); }

// Looks at an area of the screen, one look right after the other, on a
// thread with an X connection of its own: neither the program's UI thread
// nor mpv waits for a look, and a look waits for neither of them.
class ScreenWatch {
public:
    // While watching: the first look that shows `want`, and the first that
    // no longer shows `old`.
    struct Target {
        Signature want;
        double tolerance = 0;
        Signature old;
        double oldTolerance = 0;
    };
    struct Watched {
        std::int64_t seenNs = 0;    // the first look that showed `want`; 0 when none did
        std::int64_t oldGoneNs = 0; // the first that did not show `old`; 0 when none
        double distance = 0;        // the first showing look's to `want`
        double nearestMiss = 1e9;   // the closest of the looks before it
        int looks = 0;
        double intervalMs = 0;     // from one look to the next, on average
        QImage lastMiss, firstHit; // with keepingPictures()
    };

    ScreenWatch() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        // 32 bits a pixel, as signatureOf reads them.
        if (!screen || screen->root_depth != 24)
            return;
        m_root = screen->root;
        const xcb_query_extension_reply_t *shm = xcb_get_extension_data(m_connection, &xcb_shm_id);
        if (shm && shm->present)
            attachSharedMemory(std::size_t(screen->width_in_pixels) * screen->height_in_pixels * 4);
        m_ok = true;
        m_thread = std::thread([this] { run(); });
    }

    ~ScreenWatch()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        if (m_shmAddress) {
            xcb_shm_detach(m_connection, m_segment);
            shmdt(m_shmAddress);
        }
        xcb_disconnect(m_connection);
    }

    bool ok() const { return m_ok; }
    bool sharedMemory() const { return m_shmAddress != nullptr; }

    // `count` looks at `area`, `everyMs` apart.
    void startSampling(const QRect &area, int count, int everyMs)
    {
        std::lock_guard lock(m_mutex);
        begin(Mode::Sampling, area);
        m_count = count;
        m_everyMs = everyMs;
        m_samples.clear();
    }
    bool sampling() const
    {
        std::lock_guard lock(m_mutex);
        return m_mode == Mode::Sampling;
    }
    std::vector<Signature> takeSamples()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_samples, {});
    }

    // Looks at `area` without pause until a look shows the target.
    void watchFor(const QRect &area, const Target &target)
    {
        std::lock_guard lock(m_mutex);
        begin(Mode::Watching, area);
        m_target = target;
        m_watched = Watched();
        m_firstLook = m_lastLook = 0;
        m_seen = false;
    }
    bool seen() const { return m_seen.load(); }
    // Also when a look could not be had: then nothing can be seen any more.
    bool over() const
    {
        std::lock_guard lock(m_mutex);
        return m_mode != Mode::Watching;
    }
    Watched stopWatching()
    {
        std::lock_guard lock(m_mutex);
        Watched w = m_watched;
        if (w.looks > 1)
            w.intervalMs = msBetween(m_firstLook, m_lastLook) / (w.looks - 1);
        begin(Mode::Idle, QRect());
        return w;
    }

private:
    enum class Mode {
        Idle,
        Sampling,
        Watching
    };

    // Under the lock.
    void begin(Mode mode, const QRect &area)
    {
        ++m_serial;
        m_mode = mode;
        m_area = area;
        m_wake.notify_all();
    }

    void attachSharedMemory(std::size_t bytes)
    {
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0)
            return;
        void *address = shmat(id, nullptr, 0);
        m_segment = xcb_generate_id(m_connection);
        xcb_generic_error_t *error = address == reinterpret_cast<void *>(-1)
            ? nullptr
            : xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, m_segment, id, 0));
        // Both sides have it now (or never will): it goes when both let go,
        // also when this process dies.
        shmctl(id, IPC_RMID, nullptr);
        if (address == reinterpret_cast<void *>(-1))
            return;
        if (error) {
            std::free(error);
            shmdt(address);
            return;
        }
        m_shmAddress = address;
    }

    // The area's pixels as the X server has them now; null when it would
    // not give them.
    const std::uint32_t *look(const QRect &area)
    {
        const auto x = static_cast<int16_t>(area.x()), y = static_cast<int16_t>(area.y());
        const auto w = static_cast<uint16_t>(area.width()), h = static_cast<uint16_t>(area.height());
        if (m_shmAddress) {
            xcb_shm_get_image_reply_t *reply = xcb_shm_get_image_reply(
                m_connection,
                xcb_shm_get_image(m_connection, m_root, x, y, w, h, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
                nullptr);
            const bool got = reply && reply->depth == 24;
            std::free(reply);
            return got ? static_cast<const std::uint32_t *>(m_shmAddress) : nullptr;
        }
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            m_connection, xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, x, y, w, h, ~0u), nullptr);
        const std::size_t n = std::size_t(w) * h;
        const bool got = reply && reply->depth == 24 && std::size_t(xcb_get_image_data_length(reply)) == n * 4;
        if (got) {
            m_copy.resize(n);
            std::memcpy(m_copy.data(), xcb_get_image_data(reply), n * 4);
        }
        std::free(reply);
        return got ? m_copy.data() : nullptr;
    }

    static QImage picture(const std::uint32_t *pixels, const QRect &area)
    {
        return QImage(reinterpret_cast<const uchar *>(pixels), area.width(), area.height(), area.width() * 4,
                      QImage::Format_RGB32)
            .copy();
    }

    void run()
    {
        const bool keep = keepingPictures();
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || m_mode != Mode::Idle; });
            if (m_stop)
                return;
            const quint64 serial = m_serial;
            const QRect area = m_area;
            lock.unlock();
            const std::uint32_t *pixels = look(area);
            // The answer is in: the picture was on the screen by now.
            const std::int64_t at = nowNs();
            Signature s;
            if (pixels)
                s = signatureOf(pixels, area.width(), area.height());
            lock.lock();
            if (serial != m_serial)
                continue; // taken for a task that is over
            if (!pixels) {
                m_mode = Mode::Idle;
                continue;
            }
            if (m_mode == Mode::Sampling) {
                m_samples.push_back(s);
                if (int(m_samples.size()) >= m_count)
                    m_mode = Mode::Idle;
                else
                    m_wake.wait_for(lock, std::chrono::milliseconds(m_everyMs),
                                    [&] { return m_stop || serial != m_serial; });
                continue;
            }
            if (!m_firstLook)
                m_firstLook = at;
            m_lastLook = at;
            ++m_watched.looks;
            if (!m_watched.oldGoneNs && distance(s, m_target.old) > m_target.oldTolerance)
                m_watched.oldGoneNs = at;
            const double d = distance(s, m_target.want);
            if (d > m_target.tolerance) {
                m_watched.nearestMiss = std::min(m_watched.nearestMiss, d);
                if (keep)
                    m_watched.lastMiss = picture(pixels, area);
                continue;
            }
            m_watched.seenNs = at;
            m_watched.distance = d;
            if (keep)
                m_watched.firstHit = picture(pixels, area);
            m_mode = Mode::Idle;
            m_seen = true;
        }
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    bool m_ok = false;
    xcb_shm_seg_t m_segment = 0;
    void *m_shmAddress = nullptr;
    std::vector<std::uint32_t> m_copy;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    Mode m_mode = Mode::Idle;
    quint64 m_serial = 0; // counts the tasks; a look taken for an earlier one is dropped
    QRect m_area;
    int m_count = 0;
    int m_everyMs = 0;
    std::vector<Signature> m_samples;
    Target m_target;
    Watched m_watched;
    std::int64_t m_firstLook = 0;
    std::int64_t m_lastLook = 0;
    std::atomic<bool> m_seen{false};
    std::thread m_thread;
};

// Keys through the X server (XTest), as the member's keyboard gives them,
// on an X connection of its own; and the window that has the keyboard.
class XKeyboard {
public:
    XKeyboard() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(m_connection, &xcb_test_id);
        if (!xtest || !xtest->present)
            return;
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        m_firstKeycode = setup->min_keycode;
        m_map = xcb_get_keyboard_mapping_reply(
            m_connection,
            xcb_get_keyboard_mapping(m_connection, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1),
            nullptr);
        m_ok = keycode(controlL) && keycode(altL);
    }
    ~XKeyboard()
    {
        std::free(m_map);
        xcb_disconnect(m_connection);
    }
    XKeyboard(const XKeyboard &) = delete;
    XKeyboard &operator=(const XKeyboard &) = delete;

    bool ok() const { return m_ok; }

    // Ctrl + Alt + the key of `keysym` (a letter's is its lower-case ASCII
    // code), pressed and let go; `sentNs` is when they left for the X server.
    bool pressWithCtrlAlt(xcb_keysym_t keysym, std::int64_t &sentNs)
    {
        const xcb_keycode_t key = keycode(keysym);
        if (!key)
            return false;
        const xcb_keycode_t ctrl = keycode(controlL), alt = keycode(altL);
        auto fake = [&](uint8_t type, xcb_keycode_t code) {
            xcb_test_fake_input(m_connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        };
        fake(XCB_KEY_PRESS, ctrl);
        fake(XCB_KEY_PRESS, alt);
        fake(XCB_KEY_PRESS, key);
        fake(XCB_KEY_RELEASE, key);
        fake(XCB_KEY_RELEASE, alt);
        fake(XCB_KEY_RELEASE, ctrl);
        sentNs = nowNs();
        xcb_flush(m_connection);
        return true;
    }

    quint64 focus()
    {
        xcb_get_input_focus_reply_t *reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const quint64 window = reply ? reply->focus : 0;
        std::free(reply);
        return window;
    }

    // As a window manager gives a window the keyboard; back once the X
    // server has done it.
    void giveFocus(quint64 window)
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window), XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    static constexpr xcb_keysym_t controlL = 0xffe3;
    static constexpr xcb_keysym_t altL = 0xffe9;

    // The key whose first keysym is `keysym`; 0 when none.
    xcb_keycode_t keycode(xcb_keysym_t keysym) const
    {
        if (!m_map || !m_map->keysyms_per_keycode)
            return 0;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(m_map);
        const int per = m_map->keysyms_per_keycode;
        const int keys = xcb_get_keyboard_mapping_keysyms_length(m_map) / per;
        for (int i = 0; i < keys; ++i) {
            if (syms[i * per] == keysym)
                return static_cast<xcb_keycode_t>(m_firstKeycode + i);
        }
        return 0;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_get_keyboard_mapping_reply_t *m_map = nullptr;
    int m_firstKeycode = 0;
    bool m_ok = false;
};

// When a key reaches the program's UI thread, and when that thread is back
// in its event loop after the hook has acted on it. Installed after the
// hook, it sees each key before the hook does (and lets it on).
class KeyArrival : public QObject {
public:
    void expect(Qt::Key key)
    {
        m_key = key;
        arrivedNs = handledNs = 0;
    }
    std::int64_t arrivedNs = 0;
    std::int64_t handledNs = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWindowType() && !arrivedNs
            && static_cast<QKeyEvent *>(event)->key() == m_key) {
            arrivedNs = nowNs();
            QMetaObject::invokeMethod(
                this, [this] { handledNs = nowNs(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    Qt::Key m_key = Qt::Key_unknown;
};

// What the steady looks at the two channels teach: each one's signature,
// how far its steady looks stray from it, and how near a look must come to
// count as showing it. That is a quarter of the way to the other channel:
// far wider than a channel strays while it plays (the first frame of a
// stream is not quite a steady one: its picture has not moved yet, and it
// is a key frame), far short of the banner, black, or the old channel.
struct Learnt {
    Signature signature[2];
    double spread[2] = {};
    double tolerance = 0;
};

Learnt learn(const std::vector<Signature> (&looks)[2])
{
    Learnt l;
    for (int c : {0, 1}) {
        l.signature[c] = meanOf(looks[c]);
        for (const Signature &s : looks[c])
            l.spread[c] = std::max(l.spread[c], distance(s, l.signature[c]));
    }
    l.tolerance = distance(l.signature[0], l.signature[1]) / 4;
    return l;
}

// Why the signatures cannot tell a zap's looks apart; empty when they can.
QString tellApart(const Learnt &l)
{
    const double gap = l.tolerance * 4;
    for (int c : {0, 1}) {
        if (l.spread[c] * 2 > l.tolerance)
            return QStringLiteral("a channel strays too far while it plays: %1 of %2 between the channels")
                .arg(l.spread[c])
                .arg(gap);
        for (const QRgb flat : {qRgb(0, 0, 0), qRgb(0x0b, 0x10, 0x24)}) {
            if (distance(flatSignature(flat), l.signature[c]) < 2 * l.tolerance)
                return QStringLiteral("a channel looks like an empty area on the screen");
        }
    }
    return {};
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const std::size_t below = std::size_t(at);
    const std::size_t above = std::min(below + 1, v.size() - 1);
    return v[below] + (v[above] - v[below]) * (at - double(below));
}

void reportSpread(benchmark::State &state, const std::string &arm, const std::vector<double> &ms)
{
    state.counters[arm + "_median_ms"] = median(ms);
    state.counters[arm + "_p10_ms"] = quantile(ms, 0.1);
    state.counters[arm + "_p90_ms"] = quantile(ms, 0.9);
    state.counters[arm + "_min_ms"] = quantile(ms, 0);
    state.counters[arm + "_max_ms"] = quantile(ms, 1);
}

// Where a window of `size` stands on the screen clear of the program's
// windows; null when nowhere.
QPoint clearPlace(QSize size)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QList<QRect> taken;
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            taken.append(w->frameGeometry());
    }
    const int margin = 16;
    for (const QPoint at : {QPoint(screen.right() - size.width() - margin, screen.bottom() - size.height() - margin),
                            QPoint(screen.right() - size.width() - margin, margin),
                            QPoint(margin, screen.bottom() - size.height() - margin)}) {
        const QRect place(at, size);
        if (std::none_of(taken.begin(), taken.end(), [&](const QRect &r) { return r.intersects(place); }))
            return at;
    }
    return {};
}

// The looks decide on the inside of the video area, clear of its edges.
QRect inside(const QRect &area) { return area.adjusted(3, 3, -3, -3); }

// Zaps of one arm, what each of them took.
struct ArmZaps {
    std::vector<double> screen;  // key or loadfile to the new channel on the screen
    std::vector<double> restart; // to the playback restart
    std::vector<double> afterRestart;
    std::vector<double> neither; // the area showed neither channel this long
    std::vector<double> looksApart;
    double nearestMiss = 1e9; // the closest a look that did not count came, over the tolerance
    double farthestHit = 0;   // the farthest a look that counted was, over the tolerance

    void add(double screenMs, double restartMs, const ScreenWatch::Watched &w, double tolerance)
    {
        screen.push_back(screenMs);
        restart.push_back(restartMs);
        afterRestart.push_back(screenMs - restartMs);
        neither.push_back(w.oldGoneNs ? msBetween(w.oldGoneNs, w.seenNs) : 0);
        looksApart.push_back(w.intervalMs);
        nearestMiss = std::min(nearestMiss, w.nearestMiss / tolerance);
        farthestHit = std::max(farthestHit, w.distance / tolerance);
    }
};

// Zaps per arm, at the least what tells a spread.
constexpr int screenZaps = 40;
// The steady looks that teach a channel's signature, half a second or so.
constexpr int steadyLooks = 20;
constexpr int steadyLookEveryMs = 25;

// The program's hotkeys M and I on the local service, and plain libmpv in a
// window of the player window's size going between the streams they end up
// at with "loadfile ... replace", in turn, timed to the screen.
void BM_ZapOnScreen(benchmark::State &state)
{
    const Channel channels[2] = {channelM, channelI};
    const QString urls[2] = {finalUrl(Host::MmsRefusing, channelM.finalPath),
                             finalUrl(Host::MmsRefusing, channelI.finalPath)};
    ScreenWatch watch;
    XKeyboard keyboard;
    if (!watch.ok() || !keyboard.ok()) {
        state.SkipWithError("the X server cannot be read back, or takes no keys through XTest");
        return;
    }
    Program &p = program();
    p.setChannelHost(service->hostPort());
    MpvPlayer *player = p.player();
    QObject scope;
    std::int64_t restartNs = 0;
    QString shownAddress;
    QObject::connect(player, &MpvPlayer::firstFrame, &scope, [&] {
        restartNs = nowNs();
        shownAddress = player->currentAddress();
    });
    KeyArrival arrival;
    qApp->installEventFilter(&arrival);
    // A beat on the UI thread: the longest gap between beats in a zap is
    // the longest the thread was busy with something else.
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(5);
    std::int64_t lastBeat = 0, longestGap = 0;
    QObject::connect(&beat, &QTimer::timeout, &scope, [&] {
        const std::int64_t now = nowNs();
        longestGap = std::max(longestGap, now - lastBeat);
        lastBeat = now;
    });

    QRect programArea, mpvArea;
    std::unique_ptr<PlainMpv> mpv;
    ScreenWatch::Watched watched;
    std::int64_t startNs = 0;
    double keyMs = -1, hookMs = -1, busyMs = 0;

    // A channel by its hotkey, through the X server to the main window;
    // without `target`, the time runs to the first frame only.
    auto programZap = [&](int to, const ScreenWatch::Target *target) -> QString {
        // The keyboard is the main window's, as the member left it.
        if (keyboard.focus() != p.mainWindow()) {
            keyboard.giveFocus(p.mainWindow());
            bench::dwell(50);
        }
        restartNs = 0;
        shownAddress.clear();
        arrival.expect(channels[to].key);
        if (target)
            watch.watchFor(programArea, *target);
        lastBeat = nowNs();
        longestGap = 0;
        beat.start();
        if (!keyboard.pressWithCtrlAlt(xcb_keysym_t(channels[to].text[0]), startNs))
            return QStringLiteral("no key for the channel");
        const bool done = spin([&] { return restartNs != 0 && (!target || watch.seen() || watch.over()); });
        beat.stop();
        if (target)
            watched = watch.stopWatching();
        busyMs = longestGap / 1e6;
        keyMs = arrival.arrivedNs ? msBetween(startNs, arrival.arrivedNs) : -1;
        hookMs = arrival.handledNs ? msBetween(arrival.arrivedNs, arrival.handledNs) : -1;
        if (!done)
            return QStringLiteral("no first frame");
        if (shownAddress != urls[to])
            return QStringLiteral("first frame of ") + shownAddress;
        if (target && !watched.seenNs)
            return QStringLiteral("the new channel did not show on the screen");
        return {};
    };
    // loadfile ... replace, timed from the command.
    auto mpvZap = [&](int to, const ScreenWatch::Target *target) -> QString {
        if (target)
            watch.watchFor(mpvArea, *target);
        restartNs = 0;
        startNs = nowNs();
        mpv->startLoad(urls[to]);
        std::int64_t restart = 0;
        while (msBetween(startNs, nowNs()) < 20000) {
            if (mpv->restarted(0.001) && !restart)
                restart = nowNs();
            QCoreApplication::processEvents();
            if (restart && (!target || watch.seen() || watch.over()))
                break;
        }
        restartNs = restart;
        if (target)
            watched = watch.stopWatching();
        if (!restart)
            return QStringLiteral("no playback restart");
        if (target && !watched.seenNs)
            return QStringLiteral("the new channel did not show on the screen");
        return {};
    };
    auto steady = [&](const QRect &area, const std::function<void()> &pump) {
        watch.startSampling(area, steadyLooks, steadyLookEveryMs);
        while (watch.sampling())
            pump();
        return watch.takeSamples();
    };
    auto fail = [&](const QString &why) {
        state.SkipWithError(qPrintable(why));
        qApp->removeEventFilter(&arrival);
        p.forgetHosts();
    };

    // Each side plays both channels once and learns what they look like;
    // from then on the program knows the host.
    std::vector<Signature> programLooks[2], mpvLooks[2];
    for (int to : {0, 1}) {
        if (const QString problem = programZap(to, nullptr); !problem.isEmpty())
            return fail(problem);
        dwell();
        if (programArea.isEmpty())
            programArea = inside(p.videoOnScreen());
        programLooks[to] = steady(programArea, [] { bench::dwell(10); });
        if (programArea.isEmpty() || programLooks[to].size() < std::size_t(steadyLooks))
            return fail(QStringLiteral("the program's video area cannot be read back"));
    }
    const QPoint place = clearPlace(QSize(294, 222));
    if (place.isNull())
        return fail(QStringLiteral("no room on the screen for the yardstick's window"));
    mpv = std::make_unique<PlainMpv>(place);
    mpv->create();
    mpvArea = inside(mpv->videoOnScreen());
    for (int to : {0, 1}) {
        if (const QString problem = mpvZap(to, nullptr); !problem.isEmpty())
            return fail(QStringLiteral("plain libmpv: ") + problem);
        mpv->dwell();
        mpvLooks[to] = steady(mpvArea, [&] {
            mpv->restarted(0.01);
            QCoreApplication::processEvents();
        });
        if (mpvArea.isEmpty() || mpvLooks[to].size() < std::size_t(steadyLooks))
            return fail(QStringLiteral("plain libmpv's video area cannot be read back"));
    }
    const Learnt programLearnt = learn(programLooks), mpvLearnt = learn(mpvLooks);
    for (const Learnt *learnt : {&programLearnt, &mpvLearnt}) {
        if (const QString problem = tellApart(*learnt); !problem.isEmpty())
            return fail(problem);
    }
    auto target = [](const Learnt &l, int to) {
        return ScreenWatch::Target{l.signature[to], l.tolerance, l.signature[to ^ 1], l.tolerance};
    };
    const ScreenWatch::Target programTargets[2] = {target(programLearnt, 0), target(programLearnt, 1)};
    const ScreenWatch::Target mpvTargets[2] = {target(mpvLearnt, 0), target(mpvLearnt, 1)};

    ArmZaps programZaps, mpvZaps;
    std::vector<double> keyToProgram, hook, busy;
    int to = 0;
    bool first = true;
    for (auto _ : state) {
        if (const QString problem = programZap(to, &programTargets[to]); !problem.isEmpty())
            return fail(problem);
        const double programMs = msBetween(startNs, watched.seenNs);
        programZaps.add(programMs, msBetween(startNs, restartNs), watched, programTargets[to].tolerance);
        if (keyMs >= 0)
            keyToProgram.push_back(keyMs);
        if (hookMs >= 0)
            hook.push_back(hookMs);
        busy.push_back(busyMs);
        if (first && keepingPictures()) {
            test::screenshot(watched.lastMiss, "zap-on-screen-program-before");
            test::screenshot(watched.firstHit, "zap-on-screen-program-new");
        }
        mpv->dwell();
        if (const QString problem = mpvZap(to, &mpvTargets[to]); !problem.isEmpty())
            return fail(QStringLiteral("plain libmpv: ") + problem);
        mpvZaps.add(msBetween(startNs, watched.seenNs), msBetween(startNs, restartNs), watched,
                    mpvTargets[to].tolerance);
        if (first && keepingPictures()) {
            test::screenshot(watched.lastMiss, "zap-on-screen-mpv-before");
            test::screenshot(watched.firstHit, "zap-on-screen-mpv-new");
        }
        mpv->dwell();
        state.SetIterationTime(programMs / 1000);
        first = false;
        to ^= 1;
    }
    qApp->removeEventFilter(&arrival);
    // The program stops playing: the rows after this one start as before.
    p.forgetHosts();

    reportSpread(state, "program", programZaps.screen);
    reportSpread(state, "mpv", mpvZaps.screen);
    const double programMedian = median(programZaps.screen), mpvMedian = median(mpvZaps.screen);
    if (mpvMedian > 0)
        state.counters["over_mpv"] = programMedian / mpvMedian;
    state.counters["program_restart_ms"] = median(programZaps.restart);
    state.counters["mpv_restart_ms"] = median(mpvZaps.restart);
    state.counters["program_restart_to_screen_ms"] = median(programZaps.afterRestart);
    state.counters["mpv_restart_to_screen_ms"] = median(mpvZaps.afterRestart);
    state.counters["program_neither_ms"] = median(programZaps.neither);
    state.counters["mpv_neither_ms"] = median(mpvZaps.neither);
    state.counters["program_key_in_ms"] = median(keyToProgram);
    state.counters["program_hook_ms"] = median(hook);
    state.counters["program_ui_busy_ms"] = median(busy);
    std::vector<double> apart = programZaps.looksApart;
    apart.insert(apart.end(), mpvZaps.looksApart.begin(), mpvZaps.looksApart.end());
    state.counters["look_every_ms"] = median(apart);
    state.counters["shm"] = watch.sharedMemory() ? 1 : 0;
    // How clear the decisions were: every look that did not count stayed
    // this far beyond the tolerance at the closest, and every one that did
    // within this share of it.
    state.counters["nearest_miss"] = std::min(programZaps.nearestMiss, mpvZaps.nearestMiss);
    state.counters["farthest_hit"] = std::max(programZaps.farthestHit, mpvZaps.farthestHit);

    auto row = [](const char *arm, const ArmZaps &z) {
        std::fprintf(stderr,
                     "  %-9s n=%zu  median %6.1f  p10 %6.1f  p90 %6.1f  min %6.1f  max %6.1f"
                     "  | restart %6.1f  restart->screen %5.1f  neither %5.1f ms\n",
                     arm, z.screen.size(), median(z.screen), quantile(z.screen, 0.1), quantile(z.screen, 0.9),
                     quantile(z.screen, 0), quantile(z.screen, 1), median(z.restart), median(z.afterRestart),
                     median(z.neither));
    };
    std::fprintf(stderr, "zap to the new channel on the screen (ms), in turn:\n");
    row("program", programZaps);
    row("libmpv", mpvZaps);
    std::fprintf(stderr, "  program/libmpv medians %.2f; looks every %.2f ms (%s)\n",
                 mpvMedian > 0 ? programMedian / mpvMedian : 0.0, median(apart),
                 watch.sharedMemory() ? "MIT-SHM" : "GetImage");
}

// Every zap is timed by the benchmark itself, in milliseconds.
void timedByHandInMs(benchmark::internal::Benchmark *b) { b->UseManualTime()->Unit(benchmark::kMillisecond); }

// A first zap costs seconds where the host is slow to answer, so few of
// them; the whole run stays within about two minutes.
constexpr int firstZaps = 5;
constexpr int silentFirstZaps = 3;
constexpr int laterZaps = 12;

// The headline: to the screen, program and yardstick in turn.
BENCHMARK(BM_ZapOnScreen)->Apply(timedByHandInMs)->Iterations(screenZaps);

BENCHMARK_CAPTURE(BM_PlainLibmpvFirstOpen, mms_refusing, Host::MmsRefusing)
    ->Apply(timedByHandInMs)
    ->Iterations(firstZaps);
BENCHMARK_CAPTURE(BM_PlainLibmpvFirstOpen, plain_http, Host::PlainHttp)->Apply(timedByHandInMs)->Iterations(firstZaps);
BENCHMARK_CAPTURE(BM_ProgramFirstZap, mms_refusing, Host::MmsRefusing)->Apply(timedByHandInMs)->Iterations(firstZaps);
BENCHMARK_CAPTURE(BM_ProgramFirstZap, plain_http, Host::PlainHttp)->Apply(timedByHandInMs)->Iterations(firstZaps);
BENCHMARK_CAPTURE(BM_ProgramFirstZap, silent, Host::Silent)->Apply(timedByHandInMs)->Iterations(silentFirstZaps);

// On the local service the hotkey channel M and the playlist channel 2; on
// the plain web server two "mms://" channels, both reached over http once
// the host is known.
BENCHMARK_CAPTURE(BM_PlainLibmpvZap, mms_refusing_M_2, Host::MmsRefusing, channelM, channel2)
    ->Apply(timedByHandInMs)
    ->Iterations(laterZaps);
BENCHMARK_CAPTURE(BM_PlainLibmpvZap, plain_http_M_I, Host::PlainHttp, channelM, channelI)
    ->Apply(timedByHandInMs)
    ->Iterations(laterZaps);
BENCHMARK_CAPTURE(BM_ProgramHotkeyZap, mms_refusing_M_2, Host::MmsRefusing, channelM, channel2)
    ->Apply(timedByHandInMs)
    ->Iterations(laterZaps);
BENCHMARK_CAPTURE(BM_ProgramHotkeyZap, plain_http_M_I, Host::PlainHttp, channelM, channelI)
    ->Apply(timedByHandInMs)
    ->Iterations(laterZaps);
BENCHMARK(BM_ProgramPlayChChannelZap)->Apply(timedByHandInMs)->Iterations(laterZaps);
BENCHMARK(BM_ProgramPlayChHttpZap)->Apply(timedByHandInMs)->Iterations(laterZaps);

} // namespace

int main(int argc, char **argv)
{
    // The program and the servers the benchmarks kept go before the application.
    const auto dropWhatTheRunsKept = [] {
        theProgram.reset();
        plainService.reset();
        silentServer.reset();
    };
    return bench::runProgramBenchmarks(argc, argv, service, {.afterRuns = dropWhatTheRunsKept});
}
