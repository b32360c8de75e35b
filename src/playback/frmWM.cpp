#include "playback/frmWM.h"

#include "browse/BrowserWindow.h"
#include "components/ComponentFactory.h"
#include "components/MediaPlayerControl.h"
#include "mainwindow/Context.h"
#include "mainwindow/MainWindowHost.h"
#include "playback/frmWeb.h"

namespace mivona {

frmWM::frmWM(Forms &forms)
    : PlayerWindow(forms, Form::frmWM, 4410, 3330), MediaPlayer1(context().components->createMediaPlayer(this))
{
    embed(MediaPlayer1, true);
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
    if (forms().mainWindow()->str라티 == ContentMark::Tv)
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
    BrowserWindow::showTitle(forms(), MediaPlayer1->ClipTitle());
}

void frmWM::Form_Load()
{
    // The video fits the control; the control has no other face to set up.
    MediaPlayer1->setDisplaySize(MediaPlayerControl::FitToSize);
    MediaPlayer1->setWidth(295);
    MediaPlayer1->setHeight(223);
    placeOverVideoArea();
}

} // namespace mivona
