#include "playback/PlayerWindow.h"

#include "components/MediaPlayerControl.h"
#include "components/RealAudioControl.h"
#include "mainwindow/MainWindowHost.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"

namespace mivona {

PlayerWindow::PlayerWindow(Forms &forms, Form id, double widthTwips, double heightTwips) : FormWindow(forms, id)
{
    setWindowTitle(QStringLiteral("Mivona"));
    Move(0, 0, widthTwips, heightTwips);
}

void PlayerWindow::embed(ControlBase *control, bool showsFullScreen)
{
    control->move(0, 0);
    if (showsFullScreen) {
        connect(control, &ControlBase::fullScreenRequested, this,
                [this, control](bool on) { showVideoFullScreen(control->widget(), on); });
    }
}

void PlayerWindow::placeOverVideoArea()
{
    const FormWindow &main = forms().mainWindow()->form();
    Move(main.Left() + 210, main.Top() + 280);
}

namespace players {

MediaPlayerControl *MediaPlayer1(Forms &forms)
{
    return forms.frmWM()->MediaPlayer1;
}

RealAudioControl *RealAudio1(Forms &forms)
{
    return forms.frmRP()->RealAudio1;
}

void play(Forms &forms)
{
    MediaPlayer1(forms)->Play();
    RealAudio1(forms)->DoPlay();
}

void stop(Forms &forms)
{
    MediaPlayer1(forms)->Stop();
    RealAudio1(forms)->DoStop();
}

void setMute(Forms &forms, bool on)
{
    MediaPlayer1(forms)->setMute(on);
    RealAudio1(forms)->SetMute(on);
}

} // namespace players
} // namespace mivona
