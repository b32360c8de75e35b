#pragma once

#include "components/ControlBase.h"
#include "components/SourceOrigin.h"

#include <optional>

namespace mivona {

// The Windows Media player control as the windows use it.
class MediaPlayerControl : public ControlBase {
    Q_OBJECT
public:
    // Whether what plays has a picture (sound alone has none).
    virtual bool showsPicture() const = 0;
    using ControlBase::ControlBase;

    enum PlayStateValue {
        Stopped = 0,
        Paused = 1,
        Playing = 2,
        Waiting = 3
    };
    enum DisplaySizeValue {
        FullScreen = 3,
        FitToSize = 4
    };

    // With auto-start on, Open starts playback as soon as the source is open.
    virtual void setAutoStart(bool on) = 0;
    // Where the next source comes from (the service until told otherwise):
    // what it and its playlists may name follows it.
    virtual void setSourceOrigin(SourceOrigin origin) = 0;
    // A stream URL, a playlist URL or a local path; playlists are resolved.
    virtual void Open(const QString &source) = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void setMute(bool on) = 0;
    virtual bool Mute() const = 0;
    // How many times a playlist (or single clip) is played.
    virtual void setPlayCount(int count) = 0;
    // 4 fits the video to the control; 3 shows it full screen until the
    // member leaves it (Esc or a double-click).
    virtual void setDisplaySize(int size) = 0;
    virtual int PlayState() const = 0;
    // Seconds; nullopt when there is no clip or the value is unknown.
    virtual std::optional<double> Duration() const = 0;
    virtual std::optional<double> CurrentPosition() const = 0;
    // Seeks; false when there is nothing to seek in.
    virtual bool setCurrentPosition(double seconds) = 0;
    // Title carried by the current stream (or its playlist entry), "" if none.
    virtual QString ClipTitle() const = 0;

signals:
    void Buffering(bool Start);
    void Error();
    void NewStream();
    // PlayState() has changed.
    void PlayStateChange(int NewState);
};

} // namespace mivona
