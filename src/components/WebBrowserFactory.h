#pragma once

#include <QtPlugin>

class QWidget;

namespace mivona {

class ShellService;
class WebBrowserControl;

// Makes web-browser views. The real one lives in a plugin that is loaded
// when the first view is needed, so that the browser engine (and the
// OpenGL set-up it asks for) stays off the program's start-up.
class WebBrowserFactory {
public:
    virtual ~WebBrowserFactory() = default;
    virtual WebBrowserControl *createWebBrowser(QWidget *window, ShellService *shell) = 0;
};

} // namespace mivona

#define MivonaWebBrowserFactory_iid "org.mivona.WebBrowserFactory/1"
Q_DECLARE_INTERFACE(mivona::WebBrowserFactory, MivonaWebBrowserFactory_iid)
