#pragma once

#include "components/ControlBase.h"
#include "components/SourceOrigin.h"

namespace mivona {

// The RealAudio player control as the windows use it.
class RealAudioControl : public ControlBase {
    Q_OBJECT
public:
    // Whether what plays has a picture (sound alone has none).
    virtual bool showsPicture() const = 0;
    using ControlBase::ControlBase;

    enum PlayStateValue {
        Stopped = 0,
        Contacting = 1,
        BufferingState = 2,
        Playing = 3,
        Paused = 4
    };

    // As the Windows Media control's: where the next source comes from.
    virtual void setSourceOrigin(SourceOrigin origin) = 0;
    virtual void SetSource(const QString &source) = 0;
    virtual void DoPlay() = 0;
    virtual void DoStop() = 0;
    virtual void SetMute(bool on) = 0;
    virtual bool GetMute() const = 0;
    virtual int GetPlayState() const = 0;
    // Full screen until the member leaves it (Esc or a double-click).
    virtual void SetFullScreen() = 0;

signals:
    void OnBuffering(int flags, int percent);
    void OnPlayStateChange(int newState);
};

} // namespace mivona
