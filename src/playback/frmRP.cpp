#include "playback/frmRP.h"

#include "components/ComponentFactory.h"
#include "components/RealAudioControl.h"
#include "mainwindow/Context.h"
#include "playback/frmWeb.h"

namespace mivona {

frmRP::frmRP(Forms &forms)
    : PlayerWindow(forms, Form::frmRP, 4410, 3330), RealAudio1(context().components->createRealAudio(this))
{
    embed(RealAudio1, true);
    connect(RealAudio1, &RealAudioControl::OnBuffering, this, &frmRP::RealAudio1_OnBuffering);
    connect(RealAudio1, &RealAudioControl::OnPlayStateChange, this, &frmRP::RealAudio1_OnPlayStateChange);
}

void frmRP::RealAudio1_OnBuffering(int, int) { frmWeb::showOverVideo(forms()); }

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
    placeOverVideoArea();
}

} // namespace mivona
