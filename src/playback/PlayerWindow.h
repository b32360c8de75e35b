#pragma once

#include "mainwindow/FormWindow.h"

namespace mivona {

class ControlBase;
class MediaPlayerControl;
class RealAudioControl;

// A borderless window over the main window's video area that holds one
// control in its corner: the two player windows and the web overlay. Each
// is stacked with the main window: the window manager keeps it above the
// main window, whichever of them the desktop activates or raises, and
// never above another program's windows for that.
class PlayerWindow : public FormWindow {
    Q_OBJECT
public:
    // A window of the given size in twips, at the screen's corner until it
    // is placed, with the program's window title.
    PlayerWindow(Forms &forms, Form id, double widthTwips, double heightTwips);

protected:
    void showEvent(QShowEvent *event) override;
    void tellTheWindowManager() override;

    // Puts the control in the window's corner. A player's control also
    // has its full-screen requests carried out by this window.
    void embed(ControlBase *control, bool showsFullScreen);
    // Over the main window's video area at scale 1; a play request places
    // it for the current scale right afterwards.
    void placeOverVideoArea();
};

// The players as the other windows command them. Each call reaches the
// player's window as any touch of a window does: a closed one is made.
namespace players {

MediaPlayerControl *MediaPlayer1(Forms &forms);
RealAudioControl *RealAudio1(Forms &forms);

// The players when their windows are loaded, else nullptr: these ask and
// never make a window.
MediaPlayerControl *loadedMediaPlayer(const Forms &forms);
RealAudioControl *loadedRealAudio(const Forms &forms);

// The play and stop buttons and mute, wherever they are pressed: both
// players, the Windows Media one first.
void play(Forms &forms);
void stop(Forms &forms);
void setMute(Forms &forms, bool on);

// One of the built-in channels (its index in the hotkeys' table), as its
// hotkey plays it.
void playChannel(Forms &forms, int channel);

} // namespace players
} // namespace mivona
