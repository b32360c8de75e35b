// Launch to the main window mapped, on the automatic-login path with the
// local service up, next to a minimal Qt Widgets window launched the same
// way. Run under an X display without a window manager (bench/run.sh).
#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

mivona::test::LocalService *service = nullptr;

// Watches the X server for windows being mapped and tells their role.
class MapWatcher {
public:
    MapWatcher()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            fprintf(stderr, "cannot connect to the X display %s (error %d)\n", getenv("DISPLAY"), xcb_connection_has_error(m_connection));
            std::abort();
        }
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        const char *name = "WM_WINDOW_ROLE";
        auto cookie = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
        xcb_generic_error_t *error = nullptr;
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_connection, cookie, &error);
        if (!reply) {
            fprintf(stderr, "no atom (error %d)\n", error ? error->error_code : -1);
            std::abort();
        }
        m_roleAtom = reply->atom;
        std::free(reply);
        xcb_flush(m_connection);
    }
    ~MapWatcher() { xcb_disconnect(m_connection); }

    // Forgets what happened so far.
    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    // Blocks until a window with `role` is mapped, or `ms` pass.
    bool waitForRole(const QByteArray &role, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                usleep(200);
                continue;
            }
            bool found = false;
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                found = roleOf(reinterpret_cast<xcb_map_notify_event_t *>(event)->window) == role;
            std::free(event);
            if (found)
                return true;
        }
        return false;
    }

private:
    QByteArray roleOf(xcb_window_t window)
    {
        auto cookie = xcb_get_property(m_connection, 0, window, m_roleAtom, XCB_ATOM_STRING, 0, 64);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        if (!reply)
            return {};
        const QByteArray role(static_cast<const char *>(xcb_get_property_value(reply)),
                              xcb_get_property_value_length(reply));
        std::free(reply);
        return role;
    }

    xcb_connection_t *m_connection;
    xcb_atom_t m_roleAtom = 0;
};

MapWatcher *watcher = nullptr;

QString beside(const char *name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

void launchUntilMapped(benchmark::State &state, const QString &program, const QStringList &arguments,
                       const QByteArray &role)
{
    for (auto _ : state) {
        watcher->drain();
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        process.start(program, arguments);
        const bool mapped = watcher->waitForRole(role, 20000);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        process.kill();
        process.waitForFinished();
        if (!mapped) {
            state.SkipWithError("the window was not mapped");
            break;
        }
    }
}

void BM_MinimalQtWindow(benchmark::State &state)
{
    launchUntilMapped(state, beside("bench_minimal_window"), {}, "minimal");
}

void BM_MivonaAutomaticLogin(benchmark::State &state)
{
    QTemporaryDir data;
    QFile login(data.filePath(QStringLiteral("login")));
    login.open(QIODevice::WriteOnly);
    login.write(QByteArray("demo").leftJustified(60, ' ') + "Y");
    login.close();
    const QString mivona = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../mivona"));
    launchUntilMapped(state, mivona,
                      {QStringLiteral("--service"), service->address(), QStringLiteral("--data-dir"), data.path(),
                       QStringLiteral("--vo"), QStringLiteral("null"), QStringLiteral("--ao"), QStringLiteral("null")},
                      "frmMain1");
}

BENCHMARK(BM_MinimalQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_MivonaAutomaticLogin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MapWatcher mapWatcher;
    watcher = &mapWatcher;
    return mivona::bench::runWithLocalService(argc, argv, service);
}
