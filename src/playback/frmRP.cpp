#include "playback/frmRP.h"

#include "components/ComponentFactory.h"
#include "components/RealAudioControl.h"
#include "mainwindow/Context.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWeb.h"

namespace mivona {

frmRP::frmRP(Forms &forms)
    : FormWindow(forms, Form::frmRP), RealAudio1(context().components->createRealAudio(this))
{
    setWindowTitle(QStringLiteral("Mivona"));
    Move(0, 0, 4410, 3330);
    RealAudio1->move(0, 0);
    connect(RealAudio1, &ControlBase::fullScreenRequested, this,
            [this](bool on) { showVideoFullScreen(RealAudio1->widget(), on); });
    connect(RealAudio1, &RealAudioControl::OnBuffering, this, &frmRP::RealAudio1_OnBuffering);
    connect(RealAudio1, &RealAudioControl::OnPlayStateChange, this, &frmRP::RealAudio1_OnPlayStateChange);
}

void frmRP::RealAudio1_OnBuffering(int, int)
{
    frmWeb::showOverVideo(forms());
}

void frmRP::RealAudio1_OnPlayStateChange(int newState)
{
    if (newState == RealAudioControl::Playing)
        forms().unload(Form::frmWeb);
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
