#include "browse/frmDown2.h"

#include "mainwindow/ImageControl.h"

namespace mivona {

frmDown2::frmDown2(Forms &forms)
    // The title at 200, 110 twips.
    : BrowserWindow(forms, Form::frmDown2, QStringLiteral(":/skins/frmDown2.svg"), QStringLiteral("Image1"), QPoint(13, 7))
{
    Move(0, 0, 4350, 450);
    imgMain()->Move(0, 0, 290, 30);
}

} // namespace mivona
