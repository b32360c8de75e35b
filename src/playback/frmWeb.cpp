#include "playback/frmWeb.h"

#include "components/ComponentFactory.h"
#include "components/WebBrowserControl.h"
#include "mainwindow/Context.h"
#include "mainwindow/frmMain1.h"

namespace mivona {

frmWeb::frmWeb(Forms &forms)
    : FormWindow(forms, Form::frmWeb), WebBrowser1(context().components->createWebBrowser(this))
{
    setWindowTitle(QStringLiteral("Mivona"));
    // The banner comes and goes while streams buffer; it never takes the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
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

namespace mivona {

void frmWeb::showOverVideo(Forms &forms)
{
    class frmMain1 *main = forms.frmMain1();
    if (main->Scale_pre != 1.0f)
        return;
    class frmWeb *web = forms.frmWeb();
    web->Move(main->Left() + 200, main->Top() + 280);
    web->show();
}

} // namespace mivona
