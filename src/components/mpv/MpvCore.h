#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "components/mpv/VideoSurface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

struct mpv_handle;
struct mpv_event;

namespace mivona {

struct MpvApi;

struct MpvCoreOptions {
    QString vo; // "" = the outputs that draw into our window, best first
    QString ao; // "" = mpv's own choice
    int networkTimeoutSeconds = 15;
    // Further mpv options, given as they are (diagnostics, measurements).
    QList<QPair<QByteArray, QByteArray>> extraOptions;
    QString hwdec = QStringLiteral("auto-safe"); // mpv's hardware decoding
};

// libmpv drawing into one widget, spoken to without waiting: every command
// and property write is asynchronous, the values the player reports are
// observed, and the handle is made on the first load and destroyed off the
// UI thread. It plays one address at a time and reports only the events of
// the latest load (mpv's playlist entry id tells them apart from those of
// addresses replaced meanwhile).
//
// An address that replaces one still open goes to a new libmpv instance:
// mpv would first close the old stream, and that waits for its network
// read, often longer than opening the new one takes. The old instance
// stops at once, silent and still, its picture on top of the new one's
// window until the new one shows its first frame, and goes in the
// background. A file that has ended by itself leaves its instance free for
// the next. An instance that mpv shuts down by itself is let go of: what it
// played ends as an error, and the next load makes a new one.
//
// Signals are emitted on the UI thread after the batch of libmpv events
// they came in, so that the observed values (title, duration) are current
// when a handler reads them. A handler may delete the core.
class MpvCore : public QObject {
    Q_OBJECT
public:
    // Where the API table comes from; called on the first load only, so
    // that libmpv stays unloaded until something plays.
    using ApiSource = const MpvApi *(*)();

    enum class End {
        Eof,
        Error,
        Stopped
    };

    MpvCore(ApiSource api, QWidget *video, const MpvCoreOptions &options, QObject *parent = nullptr);
    ~MpvCore() override;

    // The outputs tried when none is named: those that draw into the
    // window given to them, never one that opens a window of its own.
    static const char *const EmbeddingVideoOutputs;

    bool isCreated() const { return m_handle != nullptr; }

    // libmpv instances are destroyed in the background; the program waits
    // for them before its windows go. False when some are still running.
    static bool waitForTeardowns(int milliseconds = 5000);

    // Replaces whatever plays by `address`, paused or not as set. False
    // when libmpv cannot be had (no event follows then).
    bool load(const QString &address);
    void stop();
    // What plays stands still and silent, its picture kept, and is no
    // longer reported: the next load replaces it (a second at most).
    void standBy();
    void setPause(bool on);
    void setMute(bool on);
    void setVolume(double percent);
    void setKeepAspect(bool on);
    // False when no file is open.
    bool seek(double seconds);

    // The latest load's file is open (until it ends or is replaced).
    bool isLoaded() const { return m_loaded; }
    // Read from libmpv when asked (it waits on mpv's lock a moment).
    std::optional<double> timePos() const;
    std::optional<double> duration() const;
    // The size of what plays, where its source says it: none for a live
    // stream, which has no end.
    std::optional<qint64> fileSize() const;
    // Whether what is loaded has a video track playing.
    bool hasVideo() const;
    // At the end of the stream, stay on its last frame (paused, endHeld)
    // instead of ending it: for a live stream that may come back.
    void holdLastFrame(bool on);
    // A picture replaced by the next load stays until the new one's first
    // frame, however long that takes (else it goes after a moment).
    void keepReplacedPicture(bool on);
    QString title() const; // the stream's title tag, "" when none
    bool pausedForCache() const { return m_pausedForCache; }

    // Read from libmpv itself, for diagnostics: they wait on its lock.
    bool mpvMute() const;
    double mpvVolume() const;

signals:
    void fileLoaded();
    void playbackRestarted();
    void ended(MpvCore::End end);
    void pauseChanged(bool on);
    void pausedForCacheChanged(bool on);
    // The stream came to its end with its last frame held (holdLastFrame):
    // it stays loaded, paused on that frame.
    void endHeld();

private:
    enum class Signal {
        FileLoaded,
        PlaybackRestarted,
        EndEof,
        EndError,
        EndStopped,
        EndHeld,
        Pause,
        Unpause,
        CacheWait,
        CacheDone
    };
    struct FileEvent {
        int id = 0;
        int64_t entry = 0;
        int reason = 0;
        int64_t insertId = 0;
    };

    mpv_handle *makeHandle(std::unique_ptr<VideoSurface> &surface, VideoSurface::Stacking stacking, bool spare);
    void makeSpare();
    bool ensureCreated();
    void replaceHandle();
    void forgetLoad();
    void retireOutgoing();
    void rememberOutputs(); // the outputs that worked, for later instances
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void handleFileEvent(const FileEvent &event);
    void handleProperty(const mpv_event &event);
    void onShutdown();
    void emitPending();
    void notify(Signal s);
    void announceLoaded();
    void setPropertyFlag(const char *name, bool on);
    void setPropertyDouble(const char *name, double value);
    void setPropertyString(const char *name, const QByteArray &value);
    void command(std::initializer_list<const char *> args, uint64_t userdata = 0);

    ApiSource m_apiSource;
    const MpvApi *m_api = nullptr;
    bool m_apiTried = false;
    mpv_handle *m_handle = nullptr;
    QPointer<QWidget> m_video;
    std::unique_ptr<VideoSurface> m_surface;
    // Given a file that has not ended by itself: mpv would wait for it to
    // close before it opens another.
    bool m_busy = false;
    bool m_shown = false; // it has shown the latest file
    // The instance replaced by the latest load, still on screen.
    mpv_handle *m_outgoing = nullptr;
    std::unique_ptr<VideoSurface> m_outgoingSurface;
    QTimer m_outgoingLimit;
    // Made idle, once the player has gone from one stream to another.
    mpv_handle *m_spare = nullptr;
    std::unique_ptr<VideoSurface> m_spareSurface;
    QTimer m_spareDelay;
    bool m_replaced = false;
    MpvCoreOptions m_options;
    std::atomic<bool> m_wakeupPending{false};

    // What is set survives until the handle exists, and is given to it then.
    bool m_mute = false;
    double m_volume = 100;
    bool m_keepAspect = false;

    uint64_t m_loadSerial = 0;
    bool m_awaitingReply = false;
    int64_t m_entry = -1;        // the entry of the latest load
    int64_t m_startedEntry = -1; // the entry mpv last started
    QList<FileEvent> m_held;     // file events that came before the load's reply
    bool m_loaded = false;

    std::optional<double> m_duration;
    QString m_title;
    bool m_pausedForCache = false;
    bool m_holdingLastFrame = false;
    bool m_keepReplacedPicture = false;
    bool m_paused = false;

    QList<Signal> m_pending;
    bool m_titlePending = false;
    QList<Signal> m_afterLoaded; // what happened while the title was asked for
};

} // namespace mivona
