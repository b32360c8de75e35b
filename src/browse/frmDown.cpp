#include "browse/frmDown.h"

#include "mainwindow/ImageControl.h"
#include "mainwindow/MainWindowHost.h"

#include <QLabel>

namespace mivona {

frmDown::frmDown(Forms &forms)
    // The title at 200, 3345 twips, over the dark strip.
    : BrowserWindow(forms, Form::frmDown, QStringLiteral(":/skins/frmDown.svg"), QStringLiteral("imgMain"), QPoint(13, 223))
{
    Move(0, 0, 4365, 3720);
    imgMain()->Move(0, 0, 290, 247);
    // The window is a pixel wider and taller than its skin.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x14, 0x1b, 0x38));
    setPalette(palette);
    setAutoFillBackground(true);
}

void frmDown::Form_Load()
{
    BrowserWindow::Form_Load();
    MainWindowHost *host = forms().mainWindow();
    const FormWindow &main = host->form();
    Move(main.Width() / 2 + main.Left() - Width() / 2, main.Top() + 3800 * host->Scale_pre);
}

} // namespace mivona
