#include "playback/frmWM.h"

#include "components/ComponentFactory.h"
#include "components/MediaPlayerControl.h"
#include "mainwindow/Context.h"
#include "mainwindow/frmMain1.h"

namespace mivona {

frmWM::frmWM(Forms &forms)
    : FormWindow(forms, Form::frmWM), MediaPlayer1(context().components->createMediaPlayer(this))
{
    setWindowTitle(QStringLiteral("Mivona"));
    Move(0, 0, 4410, 3330);
    MediaPlayer1->move(0, 0);
}

void frmWM::Form_Load()
{
    // The video fits the control; the control has no other face to set up.
    MediaPlayer1->setDisplaySize(MediaPlayerControl::FitToSize);
    MediaPlayer1->setWidth(295);
    MediaPlayer1->setHeight(223);
    // Unscaled; PlayCH places it for the current scale right afterwards.
    class frmMain1 *main = forms().frmMain1();
    Move(main->Left() + 210, main->Top() + 280);
}

} // namespace mivona
