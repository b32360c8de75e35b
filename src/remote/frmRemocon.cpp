#include "remote/frmRemocon.h"

#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"

namespace mivona {

frmRemocon::frmRemocon(Forms &forms)
    : SkinnedWindow(forms, Form::frmRemocon, QStringLiteral(":/skins/frmRemocon.svg"), DragRule{true, true})
{
    setWindowTitle(QStringLiteral("Mivona 리모콘"));
    Move(0, 0, 2355, 5505);
    imgMain()->Move(0, 0, 157, 368);
}

void frmRemocon::Form_Load()
{
    SetRoundRegion(0, 0, 20, 20);
    class frmMain1 *main = forms().frmMain1();
    Move(main->Left() + main->Width() + 300, main->Top() - 500);
}

} // namespace mivona
