#pragma once

#include "components/PlayerControl.h"

#include <optional>

namespace mivona {

// The Windows Media player control as the windows use it.
class MediaPlayerControl : public PlayerControl {
    Q_OBJECT
public:
    using PlayerControl::PlayerControl;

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

    // With auto-start on: it plays as soon as it is open.
    void playSource(const QString &source, SourceOrigin origin) final
    {
        setAutoStart(true);
        setSourceOrigin(origin);
        Open(source);
    }
    bool isPlaying() const final { return PlayState() == Playing; }
    void enterFullScreen() final { setDisplaySize(FullScreen); }

signals:
    void Buffering(bool Start);
    void Error();
    void NewStream();
    // PlayState() has changed.
    void PlayStateChange(int NewState);
};

} // namespace mivona
