// Launch to the main window on the screen, on the automatic-login path with
// the local service up, next to a minimal Qt Widgets window of the same
// size launched the same way (bench/MinimalWindow.cpp): to the window
// mapped, and to its first paint. Each is timed on the bare X display of
// bench/run.sh, without a window manager, and again with openbox managing
// the display, as on a desktop.
//
// Both are watched from outside, as the member sees them. "Mapped" is when
// the X server makes the window viewable (under a window manager, once it
// is mapped in its frame). "Painted" is when its face is on the screen:
// from then on a few rows of pixels across the window are read back from
// the screen every millisecond, until most of them differ from what the
// screen showed there before the launch. A Qt window has no background of
// its own on the X server, so until the program draws, its area still
// shows the screen behind it; and Qt draws a window's face in one go, so
// "most" only has to tell a painted window from an empty one (the main
// window's rounded corners stay the screen behind it).
//
// MIVONA_SCREENSHOTS names a folder for a picture of each window right
// after it counted as painted, to see what was counted.
#include "BenchMain.h"
#include "RealProgram.h"
#include "WindowManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using namespace mivona;

namespace {

test::LocalService *service = nullptr;

template <typename T>
using XReply = std::unique_ptr<T, decltype(&std::free)>;

// Watches the X server for windows being mapped and reads back what the
// screen shows where they are.
class ScreenWatcher {
public:
    ScreenWatcher()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            std::fprintf(stderr, "cannot connect to the X display %s (error %d)\n", std::getenv("DISPLAY"),
                         xcb_connection_has_error(m_connection));
            std::abort();
        }
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_screen = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
        // The windows made on the root window are told of, so that their
        // own map can be watched too once a window manager has put them
        // in a frame.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        const char *name = "WM_WINDOW_ROLE";
        XReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection,
                                  xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        if (!reply) {
            std::fprintf(stderr, "no atom %s\n", name);
            std::abort();
        }
        m_roleAtom = reply->atom;
        xcb_flush(m_connection);
    }
    ~ScreenWatcher() { xcb_disconnect(m_connection); }

    // Forgets what happened so far.
    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    // The whole screen as it is now, 32 bits a pixel, row after row.
    QByteArray grabScreen()
    {
        XReply<xcb_get_image_reply_t> reply(
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, 0,
                                              static_cast<uint16_t>(m_screen.width()),
                                              static_cast<uint16_t>(m_screen.height()), ~0u),
                                nullptr),
            &std::free);
        if (!reply || reply->depth != 24
            || xcb_get_image_data_length(reply.get()) != m_screen.width() * m_screen.height() * 4)
            return {};
        return QByteArray(reinterpret_cast<const char *>(xcb_get_image_data(reply.get())),
                          xcb_get_image_data_length(reply.get()));
    }

    // Blocks until a window with `role` is viewable, or `ms` pass; the
    // window, or 0.
    xcb_window_t waitForViewable(const QByteArray &role, int ms)
    {
        QElapsedTimer t;
        t.start();
        xcb_window_t found = 0; // mapped, perhaps in a frame not mapped yet
        while (t.elapsed() < ms) {
            if (found && viewable(found))
                return found;
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                usleep(200);
                continue;
            }
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(m_connection, reinterpret_cast<xcb_create_notify_event_t *>(event)->window,
                                             XCB_CW_EVENT_MASK, &mask);
                xcb_flush(m_connection);
            } else if (type == XCB_MAP_NOTIFY && !found) {
                // The window itself, or a window manager's frame around it.
                found = withRole(reinterpret_cast<xcb_map_notify_event_t *>(event)->window, role, 3);
            }
            std::free(event);
        }
        return 0;
    }

    // Where `window` is on the screen, as far as the screen goes.
    QRect onScreen(xcb_window_t window)
    {
        XReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &std::free);
        XReply<xcb_translate_coordinates_reply_t> at(
            xcb_translate_coordinates_reply(m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0),
                                            nullptr),
            &std::free);
        if (!geometry || !at)
            return {};
        return QRect(at->dst_x, at->dst_y, geometry->width, geometry->height).intersected(m_screen);
    }

    // Blocks until most of `area` differs from `before` (grabScreen), or
    // `ms` pass; reads Rows rows across it each time.
    bool waitForPainted(const QRect &area, const QByteArray &before, int ms)
    {
        if (area.isEmpty() || before.size() != m_screen.width() * m_screen.height() * 4)
            return false;
        constexpr int Rows = 16;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            xcb_get_image_cookie_t cookies[Rows];
            int ys[Rows];
            for (int i = 0; i < Rows; ++i) {
                ys[i] = area.y() + area.height() * (2 * i + 1) / (2 * Rows);
                cookies[i] =
                    xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, static_cast<int16_t>(area.x()),
                                  static_cast<int16_t>(ys[i]), static_cast<uint16_t>(area.width()), 1, ~0u);
            }
            qint64 differing = 0, read = 0;
            for (int i = 0; i < Rows; ++i) {
                XReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(m_connection, cookies[i], nullptr), &std::free);
                if (!reply || xcb_get_image_data_length(reply.get()) != area.width() * 4)
                    continue;
                const uint8_t *now = xcb_get_image_data(reply.get());
                const char *then = before.constData() + (qsizetype(ys[i]) * m_screen.width() + area.x()) * 4;
                for (int x = 0; x < area.width(); ++x) {
                    quint32 a, b;
                    std::memcpy(&a, now + x * 4, 4);
                    std::memcpy(&b, then + x * 4, 4);
                    differing += ((a ^ b) & 0xFFFFFFu) != 0;
                }
                read += area.width();
            }
            if (read > 0 && differing * 2 > read)
                return true;
            usleep(1000);
        }
        return false;
    }

    // Blocks until `window` and the frame around it, if any, are gone from
    // the screen, or `ms` pass: the next launch compares with a screen
    // without them.
    void waitUntilGone(xcb_window_t window, int ms)
    {
        const xcb_window_t top = topLevel(window);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && (viewable(window) || viewable(top)))
            usleep(1000);
    }

private:
    bool viewable(xcb_window_t window)
    {
        XReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr),
            &std::free);
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // `window` or the first window under it, `depth` levels down, that has `role`.
    xcb_window_t withRole(xcb_window_t window, const QByteArray &role, int depth)
    {
        if (roleOf(window) == role)
            return window;
        if (depth == 0)
            return 0;
        XReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr), &std::free);
        if (!tree)
            return 0;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            if (const xcb_window_t w = withRole(children[i], role, depth - 1))
                return w;
        return 0;
    }

    // The window on the root window that holds `window`: itself, or a frame.
    xcb_window_t topLevel(xcb_window_t window)
    {
        for (;;) {
            XReply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr), &std::free);
            if (!tree || tree->parent == m_root || tree->parent == XCB_WINDOW_NONE)
                return window;
            window = tree->parent;
        }
    }

    QByteArray roleOf(xcb_window_t window)
    {
        XReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, window, m_roleAtom, XCB_ATOM_STRING, 0, 64), nullptr),
            &std::free);
        if (!reply)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    QRect m_screen;
    xcb_atom_t m_roleAtom = 0;
};

ScreenWatcher *watcher = nullptr;

// The launches of one window on one display, in milliseconds.
struct Launches {
    std::vector<double> mapped, painted;
};
// [the program's main window][with a window manager]
Launches launches[2][2];

QString beside(const char *name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

void launchUntilPainted(benchmark::State &state, bool program, const QString &binary, const QStringList &arguments,
                        const QByteArray &role)
{
    const bool managed = state.range(0) != 0;
    // Started here, when it is asked for, and stopped at the end.
    std::optional<test::WindowManager> wm;
    if (managed) {
        wm.emplace();
        if (!wm->isRunning()) {
            state.SkipWithError("no window manager");
            return;
        }
    } else if (!test::WindowManager::managerName().isEmpty()) {
        state.SkipWithError("a window manager manages the display already");
        return;
    }
    Launches &times = launches[program][managed];
    times = {};
    for (auto _ : state) {
        const QByteArray before = watcher->grabScreen();
        watcher->drain();
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        process.start(binary, arguments);
        const xcb_window_t window = watcher->waitForViewable(role, 20000);
        const double mapped = bench::msSince(t);
        const QRect area = window ? watcher->onScreen(window) : QRect();
        const bool painted = watcher->waitForPainted(area, before, 20000);
        const double paintedAt = bench::msSince(t);
        state.SetIterationTime(paintedAt / 1e3);
        if (painted && times.painted.empty()) {
            const QByteArray name = QByteArray("startup-") + role + (managed ? "-openbox" : "") + "-painted";
            test::screenshot(test::WindowManager::grabScreen(area), name.constData());
        }
        process.kill();
        process.waitForFinished();
        if (window)
            watcher->waitUntilGone(window, 5000);
        if (!window) {
            state.SkipWithError("the window was not mapped");
            break;
        }
        if (!painted) {
            state.SkipWithError("the window was not painted");
            break;
        }
        times.mapped.push_back(mapped);
        times.painted.push_back(paintedAt);
    }
    state.counters["mapped_ms"] = bench::median(times.mapped);
    state.counters["painted_ms"] = bench::median(times.painted);
}

void BM_MinimalQtWindow(benchmark::State &state)
{
    launchUntilPainted(state, false, beside("bench_minimal_window"), {}, "minimal");
}

void BM_MivonaAutomaticLogin(benchmark::State &state)
{
    QTemporaryDir data;
    QFile login(data.filePath(QStringLiteral("login")));
    login.open(QIODevice::WriteOnly);
    login.write(QByteArray("demo").leftJustified(60, ' ') + "Y");
    login.close();
    const QString mivona = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../mivona"));
    launchUntilPainted(state, true, mivona,
                       {QStringLiteral("--service"), service->address(), QStringLiteral("--data-dir"), data.path(),
                        QStringLiteral("--vo"), QStringLiteral("null"), QStringLiteral("--ao"), QStringLiteral("null")},
                       "frmMain1");
}

// Each launch without (wm:0) and with (wm:1) a window manager, timed by hand.
void withAndWithoutWm(benchmark::internal::Benchmark *b)
{
    b->ArgName("wm")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
}
BENCHMARK(BM_MinimalQtWindow)->Apply(withAndWithoutWm);
BENCHMARK(BM_MivonaAutomaticLogin)->Apply(withAndWithoutWm);

// The medians side by side, and the program's over the minimal window's.
void printTable()
{
    const char *displays[] = {"no window manager", "openbox"};
    std::printf("\n%-20s %-18s %10s %11s\n", "window", "display", "mapped ms", "painted ms");
    for (int managed = 0; managed < 2; ++managed) {
        for (int program = 0; program < 2; ++program) {
            const Launches &l = launches[program][managed];
            if (!l.painted.empty())
                std::printf("%-20s %-18s %10.1f %11.1f\n", program ? "Mivona main window" : "minimal Qt window",
                            displays[managed], bench::median(l.mapped), bench::median(l.painted));
        }
    }
    for (int managed = 0; managed < 2; ++managed) {
        const Launches &mivona = launches[1][managed], &minimal = launches[0][managed];
        if (!mivona.painted.empty() && !minimal.painted.empty())
            std::printf("%-20s %-18s %10.2f %11.2f\n", "Mivona / minimal", displays[managed],
                        bench::median(mivona.mapped) / bench::median(minimal.mapped),
                        bench::median(mivona.painted) / bench::median(minimal.painted));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ScreenWatcher screenWatcher;
    watcher = &screenWatcher;
    const int result = bench::runWithLocalService(argc, argv, service);
    printTable();
    return result;
}
