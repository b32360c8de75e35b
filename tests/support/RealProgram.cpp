#include "RealProgram.h"
#include "WindowManager.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <unistd.h>

namespace mivona::test {

bool pictureIn(const QWidget *w)
{
    const QPoint o = w->mapToGlobal(QPoint(0, 0));
    return isPicture(w->screen()->grabWindow(0, o.x(), o.y(), w->width(), w->height()).toImage());
}

void prepareWebEngineEnvironment()
{
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
}

void screenshot(const char *name)
{
    if (!qEnvironmentVariableIsEmpty("MIVONA_SCREENSHOTS"))
        screenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), name);
}

void screenshot(const QImage &shot, const char *name)
{
    const QString folder = qEnvironmentVariable("MIVONA_SCREENSHOTS");
    if (!folder.isEmpty())
        shot.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

RealWindows::RealWindows(const QString &service, const QString &channelHost)
    : lock(dataDir.filePath(QStringLiteral(".lock")))
{
    context.settings.service = service;
    context.settings.channelHost = channelHost;
    context.settings.musicHost = channelHost;
    context.settings.dataDir = dataDir.path();
    context.settings.vo = QStringLiteral("x11");
    context.settings.ao = QStringLiteral("null");
    context.platform = Platform{&shell, &sound, &messageBox, &fileDialog, &folderPicker, &lock, &screen};
    remakeComponents();
    forms = std::make_unique<Forms>(context);
}

void RealWindows::remakeComponents()
{
    // The test programs are not beside the plugin; the build folder has it.
    components = std::make_unique<RealComponents>(context.settings, context.platform,
                                                  browserPluginFolders() << QStringLiteral(MIVONA_PLUGIN_BUILD_DIR));
    context.components = components.get();
}

} // namespace mivona::test
