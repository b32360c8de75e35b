// A long run of the program: its windows with the real components (libmpv,
// the web views, libcurl) against the local service, driven through the
// handlers the member's clicks and keys reach — zaps between the built-in
// channels, category loads with the browser collapsed and expanded, jukebox
// list switches and plays.
//
// It reports, as one line per figure:
//   - each kind of step: how many, how many never finished, the median and
//     the slowest call of its handler;
//   - the longest stall of the event loop (a 5 ms heartbeat timer that came
//     late), and the step that ran meanwhile;
//   - the resident memory of this process and of the web engine's processes
//     after the warm-up (200 zaps, a round of every other step) and at the end.
// It fails (exit status 1) when a step never finished or the program's own
// resident memory grew by 10 MB or more; a crash ends it with the signal's
// status, which bench/soak.sh reports.
//
//   bench_soak [--zaps N] [--categories N] [--jukebox N]   (1000, 1000, 500)
#include "BenchMain.h"
#include "LocalService.h"
#include "RealProgram.h"
#include "Wait.h"
#include "browse/BrowserWindow.h"
#include "browse/TreeView.h"
#include "browse/frmDown.h"
#include "components/MediaPlayerControl.h"
#include "jukebox/frmJuke.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "playback/Hotkeys.h"
#include "playback/PlayerWindow.h"
#include "playback/frmWM.h"
#include "remote/frmRemocon.h"
#include "platform/Allocator.h"
#include "startup/frmLogin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <fstream>

using namespace mivona;
using mivona::test::waitFor;

namespace {

double pageMB(long pages)
{
    return static_cast<double>(pages) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Resident memory of this process in MB, after the allocator gave back
// what it can.
double ownResidentMB()
{
    malloc_trim(0);
    long size = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> size >> resident;
    return pageMB(resident);
}

// Resident memory of every process under this one (the web engine's).
double childrenResidentMB()
{
    long pages = 0;
    for (qint64 pid : bench::descendants(::getpid()).keys()) {
        QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
        if (!statm.open(QIODevice::ReadOnly))
            continue;
        pages += statm.readAll().split(' ').value(1).toLong();
    }
    return pageMB(pages);
}

// The handler calls of one kind of step.
struct Calls {
    QList<double> ms;
    int unfinished = 0;

    double median() const
    {
        if (ms.isEmpty())
            return 0;
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(sorted.size() / 2);
    }
    double slowest() const { return ms.isEmpty() ? 0 : *std::max_element(ms.cbegin(), ms.cend()); }
};

class Soak {
public:
    explicit Soak(test::LocalService &service) : m_service(service), m_real(service.address(), service.hostPort())
    {
        QObject::connect(&m_heartbeat, &QTimer::timeout, [this] { beat(); });
        m_heartbeat.start(5);
        m_beat.start();
    }

    bool logIn()
    {
        Forms &forms = *m_real.forms;
        forms.window(Form::frmspl);
        frmLogin *login = forms.frmLogin();
        if (!waitFor([&] { return login->isVisible(); }))
            return false;
        login->txtUserName->setText(QStringLiteral("demo"));
        login->txtPassword->setText(QStringLiteral("mivona123"));
        QTest::keyClick(login->txtPassword, Qt::Key_Return);
        return waitFor([&] { return forms.isShown(Form::frmMain1) && forms.isShown(Form::frmRemocon); });
    }

    // One step: the handler `call` timed, then the event loop runs until
    // `done` (at most `ms`).
    template <typename Call, typename Done>
    void step(const QString &kind, Call call, Done done, int ms = 10000)
    {
        m_running = kind;
        QElapsedTimer t;
        t.start();
        call();
        m_calls[kind].ms.append(static_cast<double>(t.nsecsElapsed()) / 1e6);
        if (!waitFor(done, ms))
            ++m_calls[kind].unfinished;
        // What the handlers handed to deleteLater goes now, as it would when
        // they return to the program's event loop: this one runs nested.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_running = QStringLiteral("(between steps)");
    }

    void zap(int i)
    {
        Forms &forms = *m_real.forms;
        const int before = m_playing;
        watchPlayer();
        step(
            QStringLiteral("zap"), [&] { players::playChannel(forms, i % 16); }, [&] { return m_playing > before; });
    }

    void category(int i)
    {
        Forms &forms = *m_real.forms;
        static const qint16 order[] = {2, 0, 3, 1, 4, 5, 7, 6};
        const qint16 index = order[i % 8];
        const bool tree = index == 2 || index == 3 || index == 4 || index == 7;
        // The tree is built by the press itself; a web page loads after it.
        step(
            QStringLiteral("category"), [&] { forms.remotePanel()->imgCN_Click(index); },
            [&] { return !tree || forms.frmDown()->TreeView1->topLevelItemCount() > 0; });
        if (i % 10 == 9) {
            step(
                QStringLiteral("collapse"), [&] { forms.frmDown()->imgB_Click(2); },
                [&] { return forms.isShown(Form::frmDown2) && !forms.isLoaded(Form::frmDown); });
            step(
                QStringLiteral("expand"), [&] { forms.get<BrowserWindow>(Form::frmDown2)->imgB_Click(2); },
                [&] { return forms.isShown(Form::frmDown); });
        }
    }

    // The live music list and the MP3 list in turn, each played; every
    // fourth play stirred.
    void jukebox(int i)
    {
        Forms &forms = *m_real.forms;
        if (!forms.isShown(Form::frmJuke)) {
            forms.frmRemocon()->imgS_Click(1);
            fillLists();
        }
        frmJuke *juke = forms.frmJuke();
        const bool live = i % 2 == 0;
        step(
            QStringLiteral("jukebox list"), [&] { juke->Toolbar1_Click(live ? 1 : 2); },
            [&] { return juke->entries().size() == (live ? m_liveEntries : m_mp3Entries); });
        juke->Check2->setChecked(i % 4 == 3);
        const int before = m_playing;
        watchPlayer();
        step(
            QStringLiteral("jukebox play"),
            [&] {
                juke->Toolbar1_Click(6);
                watchPlayer();
            },
            [&] {
                watchPlayer();
                return m_playing > before;
            });
    }

    // The figures of the steps start again (after the warm-up).
    void resetFigures()
    {
        m_calls.clear();
        m_longestStall = 0;
        m_stallDuring.clear();
    }

    void report(const char *when)
    {
        const double own = ownResidentMB(), children = childrenResidentMB();
        std::printf("resident %s: program %.1f MB, web engine processes %.1f MB, %lld widgets\n", when, own, children,
                    static_cast<long long>(QApplication::allWidgets().size()));
        m_resident.append(own);
        std::fflush(stdout);
    }

    int finish()
    {
        bool ok = true;
        for (auto it = m_calls.cbegin(); it != m_calls.cend(); ++it) {
            std::printf("%-14s %5lld steps, %d unfinished, handler median %.2f ms, slowest %.1f ms\n",
                        qPrintable(it.key()), static_cast<long long>(it.value().ms.size()), it.value().unfinished,
                        it.value().median(), it.value().slowest());
            ok = ok && it.value().unfinished == 0;
        }
        std::printf("longest stall of the event loop: %.1f ms, during %s\n", m_longestStall, qPrintable(m_stallDuring));
        const double growth = m_resident.size() >= 2 ? m_resident.last() - m_resident.first() : 0;
        std::printf("program's resident growth after the warm-up: %+.1f MB (limit 10)\n", growth);
        ok = ok && growth < 10;
        std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
        return ok ? 0 : 1;
    }

private:
    // Counts the Windows Media player's arrivals at Playing; the window is
    // made anew by the stirred jukebox play, so the player is watched anew.
    void watchPlayer()
    {
        MediaPlayerControl *player = players::loadedMediaPlayer(*m_real.forms);
        if (!player || player == m_watched)
            return;
        m_watched = player;
        QObject::connect(player, &MediaPlayerControl::PlayStateChange, player, [this](int state) {
            if (state == MediaPlayerControl::Playing)
                ++m_playing;
        });
    }

    void fillLists()
    {
        frmJuke *juke = m_real.forms->frmJuke();
        const QString host = m_real.context.settings.musicHost;
        juke->Toolbar1_Click(1);
        for (const char *name : {"k1t1", "k1t2", "k2t1", "k3t1"})
            juke->addEntry(QStringLiteral("mms://%1/music/%2.wma").arg(host, QLatin1String(name)), QLatin1String(name));
        m_liveEntries = static_cast<int>(juke->entries().size());
        juke->Toolbar1_Click(2);
        // A local file's key carries two characters after its path.
        juke->addEntry(QStringLiteral(MIVONA_MEDIA_DIR "/tone.mp3p3"), QStringLiteral("tone"));
        m_mp3Entries = static_cast<int>(juke->entries().size());
        juke->WriteList();
    }

    void beat()
    {
        const double late = static_cast<double>(m_beat.nsecsElapsed()) / 1e6 - 5;
        m_beat.restart();
        if (late > m_longestStall) {
            m_longestStall = late;
            m_stallDuring = m_running;
        }
    }

    test::LocalService &m_service;
    test::RealWindows m_real;
    QMap<QString, Calls> m_calls;
    QString m_running = QStringLiteral("(start)");
    QTimer m_heartbeat;
    QElapsedTimer m_beat;
    double m_longestStall = 0;
    QString m_stallDuring;
    QList<double> m_resident;
    // A player made anew may stand where the one before stood in memory.
    QPointer<MediaPlayerControl> m_watched;
    int m_playing = 0;
    int m_liveEntries = 0;
    int m_mp3Entries = 0;
};

int argument(const QStringList &args, const char *name, int fallback)
{
    const qsizetype at = args.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program's own main does.
    limitAllocatorArenas();
    test::prepareWebEngineEnvironment();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QApplication::arguments();
    const int zaps = argument(args, "--zaps", 1000);
    const int categories = argument(args, "--categories", 1000);
    const int jukebox = argument(args, "--jukebox", 500);

    test::LocalService service;
    if (!service.start()) {
        std::fprintf(stderr, "the local service did not start\n");
        return 1;
    }
    Soak soak(service);
    if (!soak.logIn()) {
        std::fprintf(stderr, "the login did not finish\n");
        return 1;
    }
    // The warm-up: a round of every step, so that caches and pools are
    // filled before the first figure. The heap that zapping uses levels off
    // only after some 200 zaps (two players stand in it at each zap); with
    // one round of the channels the first figure was taken below that level
    // and the growth said more of the moment than of the run.
    for (int i = 0; i < 200; ++i)
        soak.zap(i);
    for (int i = 0; i < 10; ++i)
        soak.category(i);
    for (int i = 0; i < 4; ++i)
        soak.jukebox(i);
    soak.report("after the warm-up");
    soak.resetFigures();

    // The memory along the way, five times in each kind of step.
    auto along = [&soak](const char *what, int i, int count) {
        if (count >= 5 && (i + 1) % (count / 5) == 0)
            soak.report(qPrintable(QStringLiteral("after %1 %2").arg(i + 1).arg(QLatin1String(what))));
    };
    for (int i = 0; i < zaps; ++i) {
        soak.zap(i);
        along("zaps", i, zaps);
    }
    for (int i = 0; i < categories; ++i) {
        soak.category(i);
        along("category loads", i, categories);
    }
    for (int i = 0; i < jukebox; ++i) {
        soak.jukebox(i);
        along("jukebox plays", i, jukebox);
    }
    // The last plays settle before the last figure.
    QTest::qWait(1000);
    soak.report("at the end");
    std::printf("%d zaps, %d category loads, %d jukebox switches and plays\n", zaps, categories, jukebox);
    return soak.finish();
}
