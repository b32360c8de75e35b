#include "startup/frmLoding.h"

#include "mainwindow/Context.h"
#include "mainwindow/ImageControl.h"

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

void centreOnScreen(FormWindow *window)
{
    const ScreenInfo *screen = window->context().platform.screen;
    if (!screen)
        return;
    const QSize s = screen->sizeTwips();
    window->Move((s.width() - window->Width()) / 2, (s.height() - window->Height()) / 2);
}

} // namespace mivona
