// The plugin that carries the web-browser views.
#include "components/WebBrowserFactory.h"
#include "components/webengine/WebEngineBrowser.h"

#include <QObject>

namespace mivona {

class WebEnginePlugin final : public QObject, public WebBrowserFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MivonaWebBrowserFactory_iid)
    Q_INTERFACES(mivona::WebBrowserFactory)

public:
    WebBrowserControl *createWebBrowser(QWidget *window, ShellService *shell) override
    {
        return new WebEngineBrowser(window, shell);
    }
};

} // namespace mivona

#include "WebEnginePlugin.moc"
