#include "playback/frmWeb.h"

#include "components/ComponentFactory.h"
#include "components/WebBrowserControl.h"
#include "mainwindow/Context.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/MainWindowHost.h"

namespace mivona {

frmWeb::frmWeb(Forms &forms)
    : PlayerWindow(forms, Form::frmWeb, 4410, 2970), WebBrowser1(context().components->createWebBrowser(this))
{
    // The banner comes and goes while streams buffer; it never takes the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    embed(WebBrowser1, false);
    // A new overlay comes with every zap; until its banner has painted it
    // shows the skin's dark colour, never a white page over the video.
    WebBrowser1->setBackColor(QColor(0x0b, 0x10, 0x24));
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
    MainWindowHost *main = forms.mainWindow();
    if (main->Scale_pre != 1.0f)
        return;
    class frmWeb *web = forms.frmWeb();
    const FormWindow &over = main->form();
    const QPointF at = mainlayout::webOverlayPlace(QRectF(over.Left(), over.Top(), over.Width(), over.Height()));
    web->Move(at.x(), at.y());
    web->show();
}

} // namespace mivona
