#include "playback/frmWM.h"

#include "components/ComponentFactory.h"
#include "components/MediaPlayerControl.h"
#include "mainwindow/Context.h"
#include "browse/frmDown.h"
#include "browse/frmDown2.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWeb.h"

#include <QLabel>

namespace mivona {

frmWM::frmWM(Forms &forms)
    : FormWindow(forms, Form::frmWM), MediaPlayer1(context().components->createMediaPlayer(this))
{
    setWindowTitle(QStringLiteral("Mivona"));
    Move(0, 0, 4410, 3330);
    MediaPlayer1->move(0, 0);
    connect(MediaPlayer1, &ControlBase::fullScreenRequested, this,
            [this](bool on) { showVideoFullScreen(MediaPlayer1->widget(), on); });
    connect(MediaPlayer1, &MediaPlayerControl::Buffering, this, &frmWM::MediaPlayer1_Buffering);
    connect(MediaPlayer1, &MediaPlayerControl::Error, this, &frmWM::MediaPlayer1_Error);
    connect(MediaPlayer1, &MediaPlayerControl::NewStream, this, &frmWM::MediaPlayer1_NewStream);
}

void frmWM::MediaPlayer1_Buffering(bool Start)
{
    if (Start) {
        frmWeb::showOverVideo(forms());
        return;
    }
    // Only television and video take the banner away; radio keeps it.
    if (forms().frmMain1()->str라티 == QStringLiteral("티"))
        forms().unload(Form::frmWeb);
}

void frmWM::MediaPlayer1_Error()
{
    // No message: the window goes, the next request opens it again.
    forms().unload(Form::frmWM);
}

void frmWM::MediaPlayer1_NewStream()
{
    if (MediaPlayer1->ClipTitle().isEmpty())
        return;
    class frmDown *down = forms().frmDown();
    class frmDown2 *down2 = forms().frmDown2();
    down->Text1->setText(QString());
    down2->Text1->setText(QString());
    down->Text1->setText(MediaPlayer1->ClipTitle());
    down2->Text1->setText(MediaPlayer1->ClipTitle());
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
