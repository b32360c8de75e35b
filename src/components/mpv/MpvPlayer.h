#pragma once

#include "components/Playlist.h"
#include "components/mpv/UrlSniffer.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

struct mpv_handle;
struct mpv_event;

namespace mivona {

class SoundDevice;
struct MpvApi;

struct MpvOptions {
    QString vo;  // "" = mpv's choice
    QString ao;
    int connectTimeoutSeconds = 5;
    int networkTimeoutSeconds = 15;
    QByteArray codePage = "CP949";
};

// One libmpv player with its video embedded in a child widget of a window.
// Both player controls are faces of this class. It keeps its own play list
// so that playlists mpv does not read (ASX, [Reference], .ram) are resolved
// here, and each "mms://" address rolls over to the protocols that carry it.
// Every signal is emitted on the UI thread.
class MpvPlayer : public QObject {
    Q_OBJECT
public:
    enum class State { Stopped, Loading, Buffering, Playing, Paused };

    MpvPlayer(QWidget *window, const MpvOptions &options, SoundDevice *sound);
    ~MpvPlayer() override;

    QWidget *videoWidget() const { return m_video; }
    bool isReady() const { return m_handle != nullptr; }

    void open(const QString &source);
    void play();
    void stop();
    void setMute(bool on);
    bool mute() const { return m_mute; }
    void setPlayCount(int count);
    void setStretch(bool stretch);
    void setFullScreen(bool on);
    bool isFullScreen() const { return m_fullScreen; }

    State state() const { return m_state; }
    std::optional<double> duration() const;
    std::optional<double> position() const;
    bool seek(double seconds);
    QString title() const;
    // The address mpv was last given, after resolution and rollover.
    QString currentAddress() const { return m_currentAddress; }
    // mpv's own mute and volume (0 to 100), as it plays them.
    bool mpvMute() const;
    double mpvVolume() const;

signals:
    void bufferingChanged(bool start);
    void failed();           // nothing more of the source can be played
    void streamStarted();    // a new stream is open
    void stateChanged(MpvPlayer::State state);
    void firstFrame();       // the first picture of a stream is decoded and shown

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item {
        QStringList candidates;
        QString title;
        int depth = 0;
    };

    void drainEvents();
    void handleEvent(const mpv_event &event);
    void startCurrentItem();
    void tryCandidate();
    void onSniffed(quint64 generation, const QString &address, const SniffResult &result);
    void expandPlaylist(const QString &address, const QByteArray &bytes);
    bool loadIntoMpv(const QString &address);
    void candidateFailed();
    void itemEnded();
    void giveUp();
    void setState(State state);
    void setBuffering(bool on);
    void cancelSniff();
    void applyVolume(quint32 volume);

    struct HandleDeleter {
        void operator()(mpv_handle *h) const;
    };
    const MpvApi *m_api;
    std::unique_ptr<mpv_handle, HandleDeleter> m_handle;
    QWidget *m_video = nullptr;
    QPointer<QWidget> m_window;
    MpvOptions m_options;

    QList<Item> m_items;
    qsizetype m_index = 0;
    int m_candidate = 0;
    int m_playCount = 1;
    int m_passesLeft = 1;
    bool m_anyPlayed = false;

    State m_state = State::Stopped;
    bool m_buffering = false;
    bool m_mute = false;
    bool m_fullScreen = false;
    QRect m_normalGeometry;
    QRect m_normalVideoGeometry;

    QString m_currentAddress;
    qint64 m_expectedEntry = -2; // the entry of our last loadfile
    qint64 m_startedEntry = -3;  // the entry mpv last started
    bool m_fileLoaded = false;
    bool m_restarted = false;

    bool m_sniffPending = false;
    bool m_failedWhileSniffing = false;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_sniffCancel;
    std::atomic<bool> m_wakeupPending{false};
};

} // namespace mivona
