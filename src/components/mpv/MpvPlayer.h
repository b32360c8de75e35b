#pragma once

#include "components/PlayQueue.h"
#include "components/SchemeMemory.h"
#include "components/mpv/MpvApi.h"
#include "components/mpv/MpvCore.h"
#include "components/mpv/UrlSniffer.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace mivona {

class SoundDevice;

struct MpvOptions {
    QString vo; // "" = the outputs that draw into our window
    QString ao; // "" = mpv's own choice
    int connectTimeoutSeconds = 5;
    int networkTimeoutSeconds = 15;
    QByteArray codePage = "CP949";
    // Each attempt of an "mms://" rollover waits this long at most, but for
    // the last one left and the one that carried the host's stream before:
    // those get networkTimeoutSeconds.
    int protocolTimeoutSeconds = 2;
    // What the program knows of the hosts of "mms://" addresses, shared by
    // its players; null gives the player a memory of its own.
    std::shared_ptr<SchemeMemory> schemes = nullptr;
    // libmpv, or a stand-in of the tests.
    MpvCore::ApiSource api = &MpvApi::get;
    // Further mpv options, given as they are (diagnostics, measurements).
    QList<QPair<QByteArray, QByteArray>> extraMpvOptions = {};
    // mpv's hardware decoding: its safe automatic choice, or "no".
    QString hwdec = QStringLiteral("auto-safe");
    // The pauses before each new open of a live stream that dropped after
    // it had played: about 15 s in all, then the source has failed.
    QList<int> reconnectPausesMs = {500, 1000, 2000, 4000, 8000};
};

// One player with its video embedded in a child widget of a window. Both
// player controls are faces of this class. It keeps its own play list so
// that playlists mpv does not read (ASX, [Reference], .ram) are resolved
// here, rolls each "mms://" address over to the protocols that carry it,
// and lets only media addresses reach mpv: the schemes that carry media,
// and local files only from lists that were themselves local.
// Every signal is emitted on the UI thread; a handler may delete the player.
class MpvPlayer : public QObject {
    Q_OBJECT
public:
    enum class State {
        Stopped,
        Loading,
        Buffering,
        Playing,
        Paused
    };

    MpvPlayer(QWidget *window, const MpvOptions &options, SoundDevice *sound);
    ~MpvPlayer() override;

    QWidget *videoWidget() const { return m_video; }
    bool showsPicture() const { return m_core->hasVideo(); }
    // libmpv is made on the first open; before it the player is idle.
    bool hasEngine() const { return m_core->isCreated(); }

    // `origin` decides what the source may name; the controls pass what
    // their window was told.
    void open(const QString &source, SourceOrigin origin = SourceOrigin::Member);
    void play();
    void stop();
    void setMute(bool on);
    bool mute() const { return m_mute; }
    void setPlayCount(int count);
    void setStretch(bool stretch);
    // Asks the window for full screen; Esc or a double-click on the video
    // asks it to leave. The window does the placing.
    void setFullScreen(bool on);
    bool isFullScreen() const { return m_fullScreen; }

    State state() const { return m_state; }
    std::optional<double> duration() const { return m_core->duration(); }
    std::optional<double> position() const { return m_core->timePos(); }
    // A position before the start plays from the start, one past the end
    // goes to the end (mpv would count a negative one from the end).
    bool seek(double seconds);
    QString title() const;
    // The address mpv was last given, after resolution and rollover.
    QString currentAddress() const { return m_currentAddress; }
    // mpv's own mute and volume (0 to 100), as it plays them; diagnostics.
    bool mpvMute() const { return m_core->mpvMute(); }
    double mpvVolume() const { return m_core->mpvVolume(); }

    // mpv's volume percent for the sound device's value (two channels of 0
    // to 65535, a linear amplitude each): mpv's volume is cubic, so the
    // amplitude's cube root keeps the slider's scale (half the value is
    // half the amplitude, -6 dB).
    static double volumePercent(quint32 deviceVolume);

signals:
    void bufferingChanged(bool start);
    void failed();        // nothing more of the source can be played
    void streamStarted(); // a new stream is open
    void stateChanged(MpvPlayer::State state);
    void firstFrame();     // the first picture of a stream is decoded and shown
    void playedToTheEnd(); // the source (every pass of it) is over, not stopped, not failed
    void fullScreenRequested(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Attempt {
        Underway,
        Failed,
        Replaced
    };

    void beginItem();
    void startReconnect();
    void reconnectLater();
    void cancelReconnect();
    void proceed();
    Attempt tryAddress(const QString &address);
    bool loadIntoMpv(const QString &address);
    void startAttemptTimer();
    void rememberPlaylist(const QString &address);
    bool expand(const QString &base, const QByteArray &bytes, bool local);
    bool candidateFailed();
    bool moveOn();
    bool nextItem();
    void applyProbe();
    void finish(bool failedAll);

    void startLocalRead(const QString &address);
    void onLocalRead(quint64 attempt, const LocalReadResult &result);
    void startSniff(const QString &address);
    void onSniffed(quint64 attempt, const QString &address, const SniffResult &result);
    void startProbe(const QString &address);
    void onProbed(quint64 item, const SniffResult &result);
    void onAttemptTimeout();
    void endAttempt();
    void cancelProbe();

    void onFileLoaded();
    void onPlaybackRestarted();
    void onEnded(MpvCore::End end);
    void onPauseChanged(bool on);
    void onPausedForCacheChanged(bool on);

    void setState(State state);
    void setBuffering(bool on);
    // Emits `notice` now, or with what is held back while an open goes to mpv.
    void tell(std::function<void()> notice);
    // Emits what was held back; false when a handler has deleted the player.
    bool releaseNotices();
    void applyVolume(quint32 volume);

    MpvOptions m_options;
    QWidget *m_video = nullptr;
    MpvCore *m_core = nullptr;
    std::shared_ptr<SchemeMemory> m_schemes;
    PlayQueue m_queue;

    State m_state = State::Stopped;
    bool m_buffering = false;
    bool m_mute = false;
    bool m_fullScreen = false;
    bool m_restarted = false;
    bool m_holdNotices = false;
    QList<std::function<void()>> m_heldNotices;
    QString m_currentAddress;

    // Each address tried, and each item begun, has a number of its own;
    // a result that arrives for an earlier one is dropped.
    quint64 m_attempt = 0;
    quint64 m_itemSerial = 0;
    bool m_attemptLoaded = false;
    bool m_failedWhileSniffing = false;
    QTimer m_attemptTimer;
    int m_attemptSeconds = 0; // what the running attempt was given

    // A live stream that has shown its picture and then drops is opened
    // again, a few times with growing pauses, before the source counts as
    // failed. A clip, a file or a stream of known size that ends is over.
    bool m_live = false;
    bool m_reconnecting = false;
    int m_reconnectTries = 0;
    QString m_reconnectAddress;
    QTimer m_reconnectTimer;

    struct Lookup {
        bool pending = false;
        std::shared_ptr<std::atomic<bool>> cancel;
        void stop();
    };
    Lookup m_sniff;
    // A plain HTTP request to the host of an "mms://" source while its
    // first attempt runs: it tells whether a web server sits there, and
    // serves as the look at the content of the "http://" attempt.
    struct Probe : Lookup {
        QString address;
        bool done = false;
        SniffResult result;
    } m_probe;
    bool m_waitingForProbe = false;
    // Network addresses that held a playlist when last looked at; while
    // the look at one runs, mpv has not been given it.
    QSet<QString> m_playlistAddresses;
    bool m_lookFirst = false;
    bool m_probeIsSniff = false;
};

} // namespace mivona
