#include "playback/frmWeb.h"

#include "components/ComponentFactory.h"
#include "components/WebBrowserControl.h"
#include "mainwindow/Context.h"

namespace mivona {

frmWeb::frmWeb(Forms &forms)
    : FormWindow(forms, Form::frmWeb), WebBrowser1(context().components->createWebBrowser(this))
{
    setWindowTitle(QStringLiteral("Mivona"));
    Move(0, 0, 4410, 2970);
    WebBrowser1->move(0, 0);
    WebBrowser1->setWidth(294);
    WebBrowser1->setHeight(198);
}

void frmWeb::Form_Load()
{
    WebBrowser1->Navigate(context().settings.service + QStringLiteral("/mivona/banner/banner.asp"));
}

} // namespace mivona
