#pragma once

#include "components/PlayerControl.h"

namespace mivona {

// The RealAudio player control as the windows use it.
class RealAudioControl : public PlayerControl {
    Q_OBJECT
public:
    using PlayerControl::PlayerControl;

    enum PlayStateValue {
        Stopped = 0,
        Contacting = 1,
        BufferingState = 2,
        Playing = 3,
        Paused = 4
    };

    virtual void SetSource(const QString &source) = 0;
    virtual void DoPlay() = 0;
    virtual void DoStop() = 0;
    virtual void SetMute(bool on) = 0;
    virtual bool GetMute() const = 0;
    virtual int GetPlayState() const = 0;
    // Full screen until the member leaves it (Esc or a double-click).
    virtual void SetFullScreen() = 0;

    // The control is shown with what it is given to play.
    void playSource(const QString &source, SourceOrigin origin) final
    {
        setVisible(true);
        setSourceOrigin(origin);
        SetSource(source);
        DoPlay();
    }
    bool isPlaying() const final { return GetPlayState() == Playing; }
    void enterFullScreen() final { SetFullScreen(); }

signals:
    void OnBuffering(int flags, int percent);
    void OnPlayStateChange(int newState);
};

} // namespace mivona
