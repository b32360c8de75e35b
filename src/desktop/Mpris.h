#pragma once

#include "desktop/MediaSession.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace mivona {

// The program on the desktop's session bus as an MPRIS 2 media player
// ("org.mpris.MediaPlayer2.mivona"), for the media keys and the panels'
// players. Without a session bus the program runs as before.
class Mpris final : public QObject {
    Q_OBJECT
public:
    static constexpr const char *ServiceName = "org.mpris.MediaPlayer2.mivona";
    static constexpr const char *ObjectPath = "/org/mpris/MediaPlayer2";

    // Registers on `bus`; `registered()` tells whether that worked.
    Mpris(MediaSession &session, const QDBusConnection &bus);
    ~Mpris() override;

    bool registered() const { return m_registered; }
    MediaSession &session() { return m_session; }

    // The properties as the bus shows them.
    QString playbackStatus() const;
    QVariantMap metadata() const;
    QDBusObjectPath trackId() const;

    // Tells the bus about a jump in the position.
    void seeked(qint64 positionUs);

private:
    void publishChanges();

    MediaSession &m_session;
    QDBusConnection m_bus;
    bool m_registered = false;
    MediaSession::Snapshot m_told;
    // Counts what played: the track id changes with the source or title.
    // It is brought up to date whenever it is asked for, so that the id a
    // caller reads with the metadata is the one a seek is checked against.
    quint64 trackOf(const MediaSession::Snapshot &s) const;
    mutable quint64 m_track = 0;
    mutable QString m_trackSource;
    mutable QString m_trackTitle;
};

// org.mpris.MediaPlayer2
class MprisRoot final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool CanSetFullscreen READ canSetFullscreen)
    Q_PROPERTY(bool Fullscreen READ fullscreen)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRoot(Mpris *owner);

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool canSetFullscreen() const { return false; }
    bool fullscreen() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList supportedMimeTypes() const;

public slots:
    void Raise();
    void Quit();

private:
    Mpris *m_owner;
};

// org.mpris.MediaPlayer2.Player
class MprisPlayer final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayer(Mpris *owner);

    QString playbackStatus() const { return m_owner->playbackStatus(); }
    double rate() const { return 1.0; }
    void setRate(double) {}
    QVariantMap metadata() const { return m_owner->metadata(); }
    double volume() const { return m_owner->session().snapshot().volume; }
    void setVolume(double volume) { m_owner->session().setVolume(volume); }
    qlonglong position() const { return m_owner->session().positionUs().value_or(0); }
    bool canGoNext() const { return m_owner->session().snapshot().loggedIn; }
    bool canGoPrevious() const { return canGoNext(); }
    bool canPlay() const { return canGoNext(); }
    bool canPause() const { return m_owner->session().snapshot().status == MediaSession::Status::Playing; }
    bool canSeek() const { return m_owner->session().snapshot().seekable; }
    bool canControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offsetUs);
    void SetPosition(const QDBusObjectPath &trackId, qlonglong positionUs);
    void OpenUri(const QString &uri);

signals:
    void Seeked(qlonglong positionUs);

private:
    Mpris *m_owner;
};

} // namespace mivona
