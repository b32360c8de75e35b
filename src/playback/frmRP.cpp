#include "playback/frmRP.h"

#include "components/ComponentFactory.h"
#include "components/RealAudioControl.h"
#include "mainwindow/Context.h"
#include "mainwindow/frmMain1.h"

namespace mivona {

frmRP::frmRP(Forms &forms)
    : FormWindow(forms, Form::frmRP), RealAudio1(context().components->createRealAudio(this))
{
    setWindowTitle(QStringLiteral("Mivona"));
    Move(0, 0, 4410, 3330);
    RealAudio1->move(0, 0);
}

void frmRP::Form_Load()
{
    RealAudio1->setWidth(295);
    RealAudio1->setHeight(223);
    RealAudio1->setVisible(true);
    class frmMain1 *main = forms().frmMain1();
    Move(main->Left() + 210, main->Top() + 280);
}

} // namespace mivona
