#pragma once

#include "playback/PlayerWindow.h"

namespace mivona {

class MediaPlayerControl;

// The Windows Media player window: one borderless window over the main
// window's video area, holding the player control.
class frmWM final : public PlayerWindow {
    Q_OBJECT
public:
    explicit frmWM(Forms &forms);
    void Form_Load() override;

    MediaPlayerControl *MediaPlayer1;

    void MediaPlayer1_Buffering(bool Start);
    void MediaPlayer1_Error();
    void MediaPlayer1_NewStream();
};

} // namespace mivona
