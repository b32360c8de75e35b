#include "browse/frmDown2.h"

#include "browse/BrowserHost.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/MainWindowHost.h"
#include "mainwindow/WindowOrder.h"
#include "remote/RemotePanel.h"

namespace mivona {

frmDown2::frmDown2(Forms &forms)
    // The title at 200, 110 twips.
    : BrowserWindow(forms, Form::frmDown2, QStringLiteral(":/skins/frmDown2.svg"), QStringLiteral("Image1"),
                    QPoint(13, 7))
{
    Move(0, 0, 4350, 450);
    imgMain()->Move(0, 0, 290, 30);
    addButtonFaces({{QStringLiteral(":/skins/down2_imgB0.svg"), QStringLiteral("재생"), QRect(2895, 240, 375, 120)},
                    {QStringLiteral(":/skins/down2_imgB1.svg"), QStringLiteral("정지"), QRect(3405, 240, 390, 120)},
                    {QStringLiteral(":/skins/down2_imgB2.svg"), QStringLiteral("창열기"), QRect(3945, 240, 195, 120)}});
}

void frmDown2::thirdButton_Click()
{
    Unload();
    BrowserHost *down = forms().browser();
    down->form().show();
    down->placeUnderMain();
    MainWindowHost *host = forms().mainWindow();
    if (host->isAlwaysOnTop())
        SetWindowPos(&down->form(), InsertAfter::Topmost);
    RemotePanel *panel = forms().remotePanel();
    FormWindow &shown = panel->form();
    if (!shown.isVisible()) {
        shown.show();
        const FormWindow &main = host->form();
        shown.Move(main.Left() + main.Width() + 300, main.Top() - 500);
    }
    panel->imgCN_Click(panel->Ch_Num);
}

} // namespace mivona
