#include "Application.h"
#include "EndSignals.h"
#include "components/curl/CurlGlobal.h"
#include "components/mpv/MpvCore.h"
#include "mainwindow/SkinnedWindow.h"
#include "platform/Allocator.h"
#include "platform/Diagnostics.h"

#include <QApplication>
#include <QIcon>
#include <QProcessEnvironment>
#include <QScopeGuard>

#include <clocale>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include <xcb/xcb.h>

namespace {

QMap<QString, QString> environmentMap()
{
    QMap<QString, QString> map;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : env.keys())
        map.insert(key, env.value(key));
    return map;
}

// Settings that must be in place before the QApplication exists.
void prepareEnvironment()
{
    // The program places its own top-level windows, which only X11 allows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // WebEngine's sandbox refuses to run as root.
    const bool sandboxed = ::geteuid() != 0;
    if (!sandboxed)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The web views show small pages: they are drawn in software, so that
    // no OpenGL driver comes into the process (Mesa's llvmpipe under Xvfb
    // and in virtual machines is tens of MB), and the engine composites
    // without the GPU.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        qputenv("QT_QUICK_BACKEND", "software");
        // Nothing else of the program draws through Qt's OpenGL (the
        // players' video outputs make their own): Qt loads no driver.
        if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
            qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    // The service's pages, in whichever view, share one renderer process
    // (pages of other sites still get their own). Without the sandbox the
    // zygote processes, which exist to start sandboxed renderers, are not
    // needed: the renderer is started directly.
    QList<QByteArray> wanted = {"--disable-gpu", "--process-per-site"};
    if (!sandboxed)
        wanted.append("--no-zygote");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const QList<QByteArray> given = flags.simplified().split(' ');
    for (const QByteArray &flag : std::as_const(wanted)) {
        if (!given.contains(flag))
            flags += (flags.isEmpty() ? "" : " ") + flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

} // namespace

int main(int argc, char **argv)
{
    mivona::limitAllocatorArenas();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const mivona::SettingsResult parsed = mivona::parseSettings(arguments, environmentMap());
    if (!parsed.ok) {
        std::fprintf(stderr, "mivona: %s\n%s", qPrintable(parsed.error), qPrintable(mivona::settingsHelp()));
        return 2;
    }
    if (parsed.helpRequested) {
        std::fputs(qPrintable(mivona::settingsHelp()), stdout);
        return 0;
    }
    if (parsed.versionRequested) {
        std::puts("mivona " MIVONA_VERSION);
        return 0;
    }

    mivona::diagnostics::setEnabled(parsed.settings.verbose > 0);
    mivona::diagnostics::setMpvAccount(parsed.settings.verbose > 1);
    prepareEnvironment();
    // The program places its windows itself, which needs an X display
    // (XWayland under a Wayland session): without one, a clear word
    // rather than the platform plugin's abort.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb")) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            std::fputs("mivona: no X display (DISPLAY is not set); Mivona needs X11 or XWayland\n", stderr);
            return 1;
        }
        // Qt aborts when the display cannot be reached; a word instead.
        xcb_connection_t *display = xcb_connect(nullptr, nullptr);
        const bool reached = !xcb_connection_has_error(display);
        xcb_disconnect(display);
        if (!reached) {
            std::fprintf(stderr, "mivona: cannot open the X display \"%s\"; Mivona needs X11 or XWayland\n",
                         qgetenv("DISPLAY").constData());
            return 1;
        }
    }
    // libcurl's set-up, while this is the only thread (the QApplication
    // starts others).
    mivona::initialiseNetworking();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // libmpv needs the C locale for numbers.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("mivona"));
    QGuiApplication::setDesktopFileName(QStringLiteral(MIVONA_APP_ID));
    // Every window carries the program's icon.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/skins/mivona-icon.svg")));
    QApplication::setQuitOnLastWindowClosed(false);
    std::thread fontWarmUp = mivona::SkinnedWindow::warmUpSkinFont();
    const auto joinWarmUp = qScopeGuard([&fontWarmUp] { fontWarmUp.join(); });

    int result = 0;
    {
        mivona::Application program(parsed.settings);
        // A log-out or a kill ends the program as its exit button does.
        mivona::EndSignals endSignals([&program] { program.end(); });
        // The start-up window carries the sequence from here.
        program.forms().window(mivona::Form::frmspl);
        if (!program.forms().hasEnded())
            result = app.exec();
    }
    // The players' libmpv instances end in the background; they may still
    // draw into their windows until they have.
    mivona::MpvCore::waitForTeardowns();
    // Every fetch was cancelled with its window and stops at once, but for a
    // name lookup, which no one can interrupt: that one is not waited for.
    mivona::waitForFetchThreads(std::chrono::milliseconds(300));
    return result;
}
