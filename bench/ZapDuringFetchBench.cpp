// A channel zap pressed while a category fetch of the service hangs, next
// to the same zap with no fetch pending, in one run: key press to the new
// channel's first frame.
//
// The program's windows in this process with the real components (libmpv,
// libcurl, the web engine), as in bench_zap; the key goes to the main window
// as a key event, where the application-wide hook takes it. The program's
// service is a hostile server in front of the local service, with the fetch
// time-out at 60 s; the channels are those of the local service itself.
//
// The two rows, with the same steps before the key:
//   idle    the films button of the panel clicked with the service
//           answering: the tree is loaded and shown, nothing is pending
//           when the key comes;
//   during  the same click with the service holding the category pages:
//           the menu fetch is asked for and hangs, the tree says that it
//           loads, and it still does when the frame comes.
// In both the key comes 1 s after the click. The rows alternate as
// idle, during, during, idle, ... so that drift affects both alike, and
// every zap switches to the other channel, each row as often to one as to
// the other. After each zap the browser is collapsed into its bar, which
// ends a hanging fetch; the next row starts only once the server has seen
// that connection go, so hung connections never pile up.
//
// Counters: idle_ms and during_ms, the mean of the two directions' medians
// (two streams may start at different speeds, as in bench_zap);
// *_min_ms and *_max_ms, the fastest and the slowest zap of the row;
// during_over_idle, during_ms / idle_ms; click_max_ms, the longest the
// click of a hanging category held the UI thread (the browser made anew
// included). Run under an X display (bench/run.sh uses xvfb-run).
#include "BenchSupport.h"
#include "HostileServer.h"
#include "RealProgram.h"
#include "browse/TreeView.h"
#include "browse/frmDown.h"
#include "components/mpv/MpvMediaPlayer.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWM.h"
#include "protocol/ServicePaths.h"
#include "remote/frmRemocon.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <clocale>
#include <memory>
#include <vector>

namespace {

using namespace mivona;
using mivona::test::Fault;

test::LocalService *service = nullptr;

constexpr qint16 films = 2;
const std::string menuPage = service_paths::CategoryMenu;
const std::string listPage = service_paths::CategoryList;

// Long enough that no fetch gives up while it is measured.
constexpr int fetchTimeoutSeconds = 60;
// The hostile server holds a connection longer than the program waits.
constexpr int sessionSeconds = 120;
// From the click to the key, as a member zaps soon after choosing a category.
constexpr int keyAfterClickMs = 1000;
// The channel plays a moment before the browser is collapsed.
constexpr int dwellMs = 500;
constexpr int zapsPerRow = 12;

QString vo() { return qEnvironmentVariable("MIVONA_VO", QStringLiteral("x11")); }
QString ao() { return qEnvironmentVariable("MIVONA_AO", QStringLiteral("null")); }

// Runs the event loop until `done` is true or `ms` pass; `done` is asked
// after every batch of events, and at least every 20 ms.
template <typename Done>
bool spin(Done done, int ms = 20000)
{
    return bench::spinUntil(done, ms, 20);
}

using bench::dwell;
using bench::median;
using bench::msSince;

// The server's side of the connections to 127.0.0.1:`port` that are still
// open (established, or closed by the client and not yet by the server).
int openConnectionsTo(int port)
{
    QFile tcp(QStringLiteral("/proc/net/tcp"));
    if (!tcp.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    int open = 0;
    tcp.readLine(); // the header
    while (!tcp.atEnd()) {
        const QList<QByteArray> fields = tcp.readLine().simplified().split(' ');
        if (fields.size() > 3 && fields[1] == local && (fields[3] == "01" || fields[3] == "08"))
            ++open;
    }
    return open;
}

using bench::Channel;
// mms://host/imbclivetv, rolled over to http, and http://host/onair/H_2TV.asx,
// a playlist naming /live/h2tv.
constexpr Channel channels[2] = {{Qt::Key_M, "m", "/imbclivetv"}, {Qt::Key_2, "2", "/live/h2tv"}};

enum Row {
    Idle,
    During
};

class Program {
public:
    Program() : m_hostile(service->port(), sessionSeconds), m_real(m_hostile.url(""), service->hostPort())
    {
        Settings &s = m_real.context.settings;
        s.fetchTimeoutSeconds = fetchTimeoutSeconds;
        s.vo = vo();
        s.ao = ao();
        m_real.remakeComponents();
        m_forms = m_real.forms.get();
        m_main = m_forms->frmMain1();
        m_main->show();
        m_panel = m_forms->frmRemocon();
        spin([&] { return exposed(m_main) && exposed(m_panel); });
    }

    test::HostileServer &hostile() { return m_hostile; }
    Forms &forms() { return *m_forms; }
    frmRemocon *panel() const { return m_panel; }

    QString finalUrl(int to) const { return service->address() + QLatin1String(channels[to].finalPath); }

    // The player window's player, the window made if it is not there.
    MpvPlayer *player() const { return static_cast<MpvMediaPlayer *>(m_forms->frmWM()->MediaPlayer1)->player(); }

    // Ctrl + Alt + the channel's key, pressed and let go, as the X server
    // gives it.
    void pressChannelKey(int to)
    {
        const Channel &channel = channels[to];
        bench::pressChannelKey(m_main->windowHandle(), channel);
    }

    // A left click in the middle of a control, as the member gives it.
    static void click(QWidget *control) { QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center()); }

    // The category pages answered by the service, or held by the server.
    void setCategoryPagesHang(bool hang)
    {
        m_hostile.clearFaults();
        if (hang) {
            m_hostile.on(menuPage, Fault::hang());
            m_hostile.on(listPage, Fault::hang());
        }
    }

    // The browser collapsed into its bar by its own button, as after the
    // program starts; false when it stays.
    bool collapseBrowser()
    {
        if (m_forms->isLoaded(Form::frmDown)) {
            frmDown *down = m_forms->frmDown();
            if (down->isVisible())
                click(down->imgB[2]);
        }
        return spin([&] { return !m_forms->isLoaded(Form::frmDown) && m_forms->isShown(Form::frmDown2); }, 5000);
    }

private:
    static bool exposed(QWidget *w) { return w->windowHandle() && w->windowHandle()->isExposed(); }

    test::HostileServer m_hostile;
    test::RealWindows m_real;
    Forms *m_forms = nullptr;
    frmMain1 *m_main = nullptr;
    frmRemocon *m_panel = nullptr;
};

// The steps of one row up to the key and the zap itself; an error ends
// the run.
class ZapRows {
public:
    ZapRows(Program &p, MpvPlayer *player) : m_p(p), m_player(player)
    {
        QObject::connect(player, &MpvPlayer::firstFrame, &m_scope, [this] {
            m_shown = true;
            m_shownAddress = m_player->currentAddress();
        });
    }

    // Plays the channel `to` by its key and waits for its first frame;
    // false when none came.
    bool playOnce(int to)
    {
        m_shown = false;
        m_p.pressChannelKey(to);
        return spin([&] { return m_shown; }) && m_shownAddress == m_p.finalUrl(to);
    }

    // One row, zapping to `to`; the time from the key to the first frame,
    // or a negative number with `error` set.
    double run(Row row, int to)
    {
        m_p.setCategoryPagesHang(row == During);
        test::HostileServer &hostile = m_p.hostile();
        const int menusBefore = hostile.requestsTo(menuPage);
        const int listsBefore = hostile.requestsTo(listPage);
        const int openBefore = openConnectionsTo(hostile.port());

        QElapsedTimer sinceClick;
        sinceClick.start();
        Program::click(m_p.panel()->imgCN[films]);
        const double clickMs = msSince(sinceClick);
        frmDown *down = m_p.forms().frmDown();
        TreeView *tree = down->TreeView1;
        if (row == Idle) {
            if (!spin(
                    [&] {
                        return hostile.requestsTo(listPage) > listsBefore && !loading(tree) && tree->count() > 0
                            && tree->isVisible();
                    },
                    keyAfterClickMs))
                return fail("the films tree was not loaded within 1 s of the click");
        } else {
            // The menu is asked for, and it hangs: the tree says that it
            // loads and has nothing yet, the list is not asked for.
            if (!spin([&] { return hostile.requestsTo(menuPage) > menusBefore; }, keyAfterClickMs))
                return fail("the films menu was not asked for");
            m_clickMaxMs = std::max(m_clickMaxMs, clickMs);
        }
        dwell(keyAfterClickMs - static_cast<int>(sinceClick.elapsed()));
        if (row == During && !hangs(tree, listsBefore))
            return fail("the films menu did not hang until the key");

        m_shown = false;
        QElapsedTimer t;
        t.start();
        m_p.pressChannelKey(to);
        if (!spin([&] { return m_shown; }))
            return fail("no first frame");
        const double ms = msSince(t);
        if (m_shownAddress != m_p.finalUrl(to))
            return fail(QStringLiteral("first frame of ") + m_shownAddress);
        if (row == During && !hangs(tree, listsBefore))
            return fail("the films menu was answered before the frame came");

        // Back to the start: the browser collapsed, the hanging fetch ended
        // with it, and the server's side of it closed.
        dwell(dwellMs);
        if (!m_p.collapseBrowser())
            return fail("the browser did not collapse");
        if (row == During && !spin([&] { return openConnectionsTo(hostile.port()) <= openBefore; }, 10000))
            return fail("the hanging fetch went on after the browser collapsed");
        return ms;
    }

    const QString &error() const { return m_error; }
    double clickMaxMs() const { return m_clickMaxMs; }

private:
    double fail(const QString &why)
    {
        m_error = why;
        return -1;
    }
    double fail(const char *why) { return fail(QString::fromUtf8(why)); }

    // The tree's load has not ended: its busy pointer is still up.
    static bool loading(TreeView *tree) { return tree->viewport()->cursor().shape() == Qt::WaitCursor; }

    // The films category still loads: the busy pointer and the loading
    // notice over an empty tree, its list never asked for.
    bool hangs(TreeView *tree, int listsBefore) const
    {
        return loading(tree) && tree->isLoadingNoticeShown() && tree->count() == 0
            && m_p.hostile().requestsTo(listPage) == listsBefore;
    }

    Program &m_p;
    QPointer<MpvPlayer> m_player;
    QObject m_scope;
    bool m_shown = false;
    QString m_shownAddress;
    QString m_error;
    double m_clickMaxMs = 0;
};

// The row of the zap numbered `n`: idle, during, during, idle, ...
Row rowOf(int n) { return (n / 2) % 2 == 0 ? Row(n % 2) : Row(1 - n % 2); }

void BM_ZapDuringHangingFetch(benchmark::State &state)
{
    Program p;
    ZapRows rows(p, p.player());
    // Both channels play once first: from then on the program knows how to
    // reach their host. One round of both rows follows, unmeasured, so that
    // the first browser and tree made are not in the figures.
    for (int to : {0, 1}) {
        if (!rows.playOnce(to)) {
            state.SkipWithError("a channel shows no picture");
            return;
        }
        dwell(dwellMs);
    }
    for (int n = 0; n < 2; ++n) {
        if (rows.run(rowOf(n), n % 2) < 0) {
            state.SkipWithError(qPrintable(rows.error()));
            return;
        }
    }

    // samples[row][to]
    std::vector<double> samples[2][2];
    int n = 0;
    for (auto _ : state) {
        const Row row = rowOf(n);
        const int to = n % 2;
        const double ms = rows.run(row, to);
        if (ms < 0) {
            state.SkipWithError(qPrintable(rows.error()));
            return;
        }
        state.SetIterationTime(ms / 1000);
        samples[row][to].push_back(ms);
        ++n;
    }

    double zapMs[2] = {0, 0};
    const char *const names[2] = {"idle", "during"};
    for (int row : {Idle, During}) {
        zapMs[row] = (median(samples[row][0]) + median(samples[row][1])) / 2;
        std::vector<double> all = samples[row][0];
        all.insert(all.end(), samples[row][1].begin(), samples[row][1].end());
        const std::string name = names[row];
        state.counters[name + "_ms"] = zapMs[row];
        if (!all.empty()) {
            state.counters[name + "_min_ms"] = *std::min_element(all.begin(), all.end());
            state.counters[name + "_max_ms"] = *std::max_element(all.begin(), all.end());
        }
    }
    if (zapMs[Idle] > 0)
        state.counters["during_over_idle"] = zapMs[During] / zapMs[Idle];
    state.counters["click_max_ms"] = rows.clickMaxMs();
}

BENCHMARK(BM_ZapDuringHangingFetch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2 * zapsPerRow);

} // namespace

int main(int argc, char **argv) { return bench::runProgramBenchmarks(argc, argv, service); }
