#include "startup/frmLoding.h"

#include "mainwindow/ImageControl.h"
#include "startup/ScreenCentre.h"

namespace mivona {

frmLoding::frmLoding(Forms &forms)
    : SkinnedWindow(forms, Form::frmLoding, QStringLiteral(":/skins/frmLoding.svg"), DragRule{false, false})
{
    setWindowTitle(QStringLiteral("Mivona"));
    Move(0, 0, 4230, 900);
    imgMain()->Move(0, 0, 282, 60);
    centreOnScreen(this);
}

void frmLoding::Form_Load() { SetRoundRegion(1, 2, 17, 17); }

} // namespace mivona
