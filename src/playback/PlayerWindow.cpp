#include "playback/PlayerWindow.h"

#include "components/MediaPlayerControl.h"
#include "components/RealAudioControl.h"
#include "mainwindow/Context.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/MainWindowHost.h"
#include "mainwindow/WindowOrder.h"
#include "playback/Hotkeys.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"

#include <QShowEvent>

namespace mivona {

PlayerWindow::PlayerWindow(Forms &forms, Form id, double widthTwips, double heightTwips) : FormWindow(forms, id)
{
    setWindowTitle(QStringLiteral("Mivona"));
    Move(0, 0, widthTwips, heightTwips);
}

void PlayerWindow::showEvent(QShowEvent *event)
{
    // The manager minimises the window with the main window, and the main
    // window's minimise then hides it; shown again, it must not come up
    // minimised, which would minimise the main window with it once more.
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        clearIconicStartState(this);
    }
    // Before the window is mapped, when the manager reads whom it belongs
    // to; told again once Qt has mapped it.
    stackWithOwner(this, forms().ifLoaded(Form::frmMain1));
    FormWindow::showEvent(event);
}

void PlayerWindow::tellTheWindowManager()
{
    stackWithOwner(this, forms().ifLoaded(Form::frmMain1));
    FormWindow::tellTheWindowManager();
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
    Move(main.Left() + mainlayout::VideoAreaCorner.x(), main.Top() + mainlayout::VideoAreaCorner.y());
}

namespace players {

MediaPlayerControl *MediaPlayer1(Forms &forms) { return forms.frmWM()->MediaPlayer1; }

RealAudioControl *RealAudio1(Forms &forms) { return forms.frmRP()->RealAudio1; }

MediaPlayerControl *loadedMediaPlayer(const Forms &forms)
{
    const auto *wm = forms.ifLoaded<frmWM>(Form::frmWM);
    return wm ? wm->MediaPlayer1 : nullptr;
}

RealAudioControl *loadedRealAudio(const Forms &forms)
{
    const auto *rp = forms.ifLoaded<frmRP>(Form::frmRP);
    return rp ? rp->RealAudio1 : nullptr;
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

void playChannel(Forms &forms, int channel)
{
    forms.mainWindow()->PlayCH(
        {hotkeys::channelAddress(hotkeys::channelTable().at(channel), forms.context().settings.channelHost),
         PlayerKind::Media, ContentMark::Tv});
}

} // namespace players
} // namespace mivona
