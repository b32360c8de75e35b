#include "components/RealComponents.h"

#include "browse/CategoryPages.h"

#include "components/curl/CurlTransfer.h"
#include "components/mpv/MpvMediaPlayer.h"
#include "components/mpv/MpvRealAudio.h"
#include "components/DeferredBrowser.h"
#include "components/WebBrowserControl.h"
#include "components/WebBrowserFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QOpenGLContext>
#include <QPluginLoader>

// Exported by Qt GUI for the modules that share OpenGL resources.
QOpenGLContext *qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext *context);

#include <cstdio>
#include <utility>

namespace mivona {
namespace {

// A view for when the browser plugin cannot be loaded: it shows nothing,
// and pages asked for in a new window still go to the desktop's browser.
class BlankBrowser final : public WebBrowserControl {
public:
    BlankBrowser(QWidget *window, ShellService *shell)
        : WebBrowserControl(window), m_widget(new QWidget(window)), m_shell(shell)
    {
    }
    QWidget *widget() const override { return m_widget; }
    void Navigate(const QString &url, const QString &flags, const QString &targetFrameName) override
    {
        if ((flags == QLatin1String("navOpenInNewWindow")
             || targetFrameName.compare(QLatin1String("_BLANK"), Qt::CaseInsensitive) == 0)
            && m_shell)
            m_shell->open(url);
        else
            m_location = url;
    }
    void documentText(std::function<void(const QString &)> done) override { done(QString()); }
    QString LocationURL() const override { return m_location; }

private:
    QWidget *m_widget;
    ShellService *m_shell;
    QString m_location;
};

// Whether the web views are drawn by Qt Quick's software scene graph.
bool softwareViews() { return qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software"); }

// The browser engine shares its OpenGL resources through Qt's global share
// context. Loaded on first use, it gets one made here before its library
// comes in, and that context is all it looks for. Qt::AA_ShareOpenGLContexts
// is not set: set now, Qt warns; set before the QApplication, every start
// would load the OpenGL driver.
bool prepareSharedContext()
{
    if (QOpenGLContext *shared = qt_gl_global_share_context())
        return shared->isValid() || softwareViews();
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    // Drawn by the software scene graph, the views use no OpenGL: the
    // engine only reads the context's format, and a context that is never
    // made loads no driver (Mesa's llvmpipe under Xvfb is tens of MB).
    if (softwareViews()) {
        qt_gl_set_global_share_context(context);
        return true;
    }
    if (!context->create()) {
        delete context;
        return false;
    }
    qt_gl_set_global_share_context(context);
    return true;
}

// The first folder of `folders` that holds a plugin that loads wins; the
// list of the first call holds for the whole process.
WebBrowserFactory *loadBrowserPlugin(const QStringList &folders)
{
    static WebBrowserFactory *factory = [&folders]() -> WebBrowserFactory * {
        if (!prepareSharedContext()) {
            std::fprintf(stderr, "mivona: no OpenGL context for the web views; pages stay blank\n");
            return nullptr;
        }
        for (const QString &folder : folders) {
            QPluginLoader loader(QDir(folder).filePath(QStringLiteral("mivona-webengine")));
            if (auto *f = qobject_cast<WebBrowserFactory *>(loader.instance()))
                return f;
        }
        std::fprintf(stderr, "mivona: the web view plugin could not be loaded; pages stay blank\n");
        return nullptr;
    }();
    return factory;
}

} // namespace

QStringList browserPluginFolders()
{
    // Beside the program where it was built; in the library folder of the
    // prefix it was installed into.
    const QString programDir = QCoreApplication::applicationDirPath();
    return {programDir, QDir::cleanPath(programDir + QStringLiteral("/" MIVONA_PLUGIN_DIR_FROM_PROGRAM))};
}

RealComponents::RealComponents(const Settings &settings, const Platform &platform, QStringList pluginFolders)
    : m_settings(settings), m_platform(platform), m_schemes(std::make_shared<SchemeMemory>()),
      m_pluginFolders(std::move(pluginFolders))
{
}

MpvOptions RealComponents::mpvOptions() const
{
    const Settings &s = m_settings;
    MpvOptions options;
    options.vo = s.vo;
    options.ao = s.ao;
    options.hwdec = s.hwdec;
    options.connectTimeoutSeconds = s.connectTimeoutSeconds;
    options.networkTimeoutSeconds = s.fetchTimeoutSeconds;
    options.codePage = s.codePage;
    options.protocolTimeoutSeconds = s.protocolTimeoutSeconds;
    options.schemes = m_schemes;
    return options;
}

MediaPlayerControl *RealComponents::createMediaPlayer(QWidget *window)
{
    return new MpvMediaPlayer(window, mpvOptions(), m_platform.sound);
}

RealAudioControl *RealComponents::createRealAudio(QWidget *window)
{
    return new MpvRealAudio(window, mpvOptions(), m_platform.sound);
}

WebBrowserControl *RealComponents::createWebBrowser(QWidget *window)
{
    // The engine (and its plugin) comes with the first page shown in place.
    ShellService *shell = m_platform.shell;
    return new DeferredBrowser(window, shell,
                               [shell, folders = m_pluginFolders](QWidget *parent) -> WebBrowserControl * {
                                   if (WebBrowserFactory *factory = loadBrowserPlugin(folders))
                                       return factory->createWebBrowser(parent, shell);
                                   return new BlankBrowser(parent, shell);
                               });
}

std::unique_ptr<InternetTransfer> RealComponents::createInternetTransfer()
{
    CurlOptions options;
    options.connectTimeoutSeconds = m_settings.connectTimeoutSeconds;
    options.totalTimeoutSeconds = m_settings.fetchTimeoutSeconds;
    options.maxBodyBytes = m_settings.maxReplyBytes;
    // A tree category's list page holds the whole catalogue of that category.
    options.largerCaps.append({m_settings.service + categories::listPathPrefix(), m_settings.maxListReplyBytes});
    options.codePage = m_settings.codePage;
    return std::make_unique<CurlTransfer>(options);
}

} // namespace mivona
