#pragma once

#include "BenchMain.h"
#include "RealProgram.h"
#include "WindowManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>

namespace mivona::bench {

// What a benchmark of the program's windows asks of its main().
struct ProgramBench {
    // Given to the local service after its own arguments.
    QStringList serviceArguments{};
    // A window manager (openbox) runs for the whole of the benchmarks.
    bool windowManager = false;
    // Lets go of what the benchmarks kept (a program, a server) while the
    // application still stands.
    std::function<void()> afterRuns{};
};

// A hotkey channel (Ctrl + Alt + key) and the path of the http stream it
// ends up playing on its host.
struct Channel {
    Qt::Key key;
    const char *text;
    const char *finalPath;
};

// Ctrl + Alt + the channel's key, pressed and let go on `window`, as the X
// server gives it to the program.
inline void pressChannelKey(QWindow *window, const Channel &channel)
{
    const Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::AltModifier;
    const QString text = QLatin1String(channel.text);
    QKeyEvent press(QEvent::KeyPress, channel.key, held, text);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, channel.key, held, text);
    QCoreApplication::sendEvent(window, &release);
}

// The main() of a benchmark of the program's windows: the application set
// up as the program's own main sets it up, the local service up, the
// registered benchmarks run.
inline int runProgramBenchmarks(int argc, char **argv, test::LocalService *&service, const ProgramBench &how = {})
{
    test::prepareWebEngineEnvironment();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<test::WindowManager> wm;
    if (how.windowManager) {
        wm = std::make_unique<test::WindowManager>();
        if (!wm->isRunning()) {
            std::fprintf(stderr, "no window manager: %s\n", qPrintable(wm->problem()));
            return 1;
        }
    }
    const int result = runWithLocalService(argc, argv, service, how.serviceArguments);
    if (how.afterRuns)
        how.afterRuns();
    return result;
}

} // namespace mivona::bench
