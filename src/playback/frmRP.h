#pragma once

#include "playback/PlayerWindow.h"

namespace mivona {

class RealAudioControl;

// The RealAudio player window, over the main window's video area. Its
// control shows only the video image.
class frmRP final : public PlayerWindow {
    Q_OBJECT
public:
    explicit frmRP(Forms &forms);
    void Form_Load() override;

    RealAudioControl *RealAudio1;

    void RealAudio1_OnBuffering(int flags, int percent);
    void RealAudio1_OnPlayStateChange(int newState);
};

} // namespace mivona
