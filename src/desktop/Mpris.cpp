#include "desktop/Mpris.h"

#include "playback/OpenFile.h"

#include <QDBusMessage>
#include <QDir>
#include <QUrl>

namespace mivona {

namespace {

constexpr const char *PlayerInterface = "org.mpris.MediaPlayer2.Player";

QString statusText(MediaSession::Status status)
{
    switch (status) {
    case MediaSession::Status::Playing:
        return QStringLiteral("Playing");
    case MediaSession::Status::Paused:
        return QStringLiteral("Paused");
    case MediaSession::Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

} // namespace

Mpris::Mpris(MediaSession &session, const QDBusConnection &bus)
    : QObject(&session), m_session(session), m_bus(bus), m_told(session.snapshot())
{
    new MprisRoot(this);
    new MprisPlayer(this);
    connect(&m_session, &MediaSession::changed, this, &Mpris::publishChanges);
    if (!m_bus.isConnected())
        return;
    m_registered = m_bus.registerObject(QString::fromLatin1(ObjectPath), this, QDBusConnection::ExportAdaptors)
        && m_bus.registerService(QString::fromLatin1(ServiceName));
    if (!m_registered)
        m_bus.unregisterObject(QString::fromLatin1(ObjectPath));
}

Mpris::~Mpris()
{
    if (m_registered) {
        m_bus.unregisterService(QString::fromLatin1(ServiceName));
        m_bus.unregisterObject(QString::fromLatin1(ObjectPath));
    }
}

QString Mpris::playbackStatus() const { return statusText(m_session.snapshot().status); }

namespace {

QDBusObjectPath trackPath(quint64 track) { return QDBusObjectPath(QStringLiteral("/org/mivona/track/%1").arg(track)); }

} // namespace

quint64 Mpris::trackOf(const MediaSession::Snapshot &s) const
{
    if (s.source != m_trackSource || s.title != m_trackTitle) {
        m_trackSource = s.source;
        m_trackTitle = s.title;
        ++m_track;
    }
    return m_track;
}

QDBusObjectPath Mpris::trackId() const { return trackPath(trackOf(m_session.snapshot())); }

QVariantMap Mpris::metadata() const
{
    const MediaSession::Snapshot s = m_session.snapshot();
    if (s.source.isEmpty() && s.title.isEmpty())
        return {};
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackPath(trackOf(s))));
    if (!s.title.isEmpty())
        map.insert(QStringLiteral("xesam:title"), s.title);
    if (s.lengthUs)
        map.insert(QStringLiteral("mpris:length"), qlonglong(*s.lengthUs));
    // An address as it is; a file as the address the panels expect of it.
    if (QDir::isAbsolutePath(s.source))
        map.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(s.source).toString(QUrl::FullyEncoded));
    else if (!s.source.isEmpty())
        map.insert(QStringLiteral("xesam:url"), s.source);
    return map;
}

void Mpris::seeked(qint64 positionUs)
{
    if (auto *player = findChild<MprisPlayer *>())
        emit player->Seeked(positionUs);
}

void Mpris::publishChanges()
{
    const MediaSession::Snapshot now = m_session.snapshot();
    if (now == m_told)
        return;
    QVariantMap changed;
    if (now.status != m_told.status) {
        changed.insert(QStringLiteral("PlaybackStatus"), statusText(now.status));
        changed.insert(QStringLiteral("CanPause"), now.status == MediaSession::Status::Playing);
    }
    if (now.source != m_told.source || now.title != m_told.title || now.lengthUs != m_told.lengthUs)
        changed.insert(QStringLiteral("Metadata"), QVariant::fromValue(metadata()));
    if (now.volume != m_told.volume)
        changed.insert(QStringLiteral("Volume"), now.volume);
    if (now.loggedIn != m_told.loggedIn) {
        for (const char *name : {"CanGoNext", "CanGoPrevious", "CanPlay"})
            changed.insert(QString::fromLatin1(name), now.loggedIn);
    }
    if (now.seekable != m_told.seekable)
        changed.insert(QStringLiteral("CanSeek"), now.seekable);
    m_told = now;
    if (!m_registered || changed.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(QString::fromLatin1(ObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(PlayerInterface) << changed << QStringList();
    m_bus.send(signal);
}

MprisRoot::MprisRoot(Mpris *owner) : QDBusAbstractAdaptor(owner), m_owner(owner) {}

QString MprisRoot::identity() const { return QStringLiteral("Mivona"); }

QStringList MprisRoot::supportedMimeTypes() const
{
    // The files the pad's open button plays.
    return openfile::mimeTypes();
}

QString MprisRoot::desktopEntry() const { return QStringLiteral(MIVONA_DESKTOP_ENTRY); }

void MprisRoot::Raise() { m_owner->session().raise(); }

void MprisRoot::Quit() { m_owner->session().quit(); }

MprisPlayer::MprisPlayer(Mpris *owner) : QDBusAbstractAdaptor(owner), m_owner(owner) {}

void MprisPlayer::Next() { m_owner->session().next(); }
void MprisPlayer::Previous() { m_owner->session().previous(); }
void MprisPlayer::Pause()
{
    if (canPause())
        m_owner->session().stop();
}
void MprisPlayer::PlayPause() { m_owner->session().playPause(); }
void MprisPlayer::Stop() { m_owner->session().stop(); }
void MprisPlayer::Play() { m_owner->session().play(); }

void MprisPlayer::Seek(qlonglong offsetUs)
{
    const std::optional<qint64> now = m_owner->session().positionUs();
    if (!now)
        return;
    const MediaSession::Snapshot s = m_owner->session().snapshot();
    const qint64 target = *now + offsetUs;
    // Past the end, as the bus asks, is the next one.
    if (s.lengthUs && target > *s.lengthUs) {
        Next();
        return;
    }
    if (m_owner->session().seekToUs(target))
        m_owner->seeked(m_owner->session().positionUs().value_or(std::max<qint64>(0, target)));
}

void MprisPlayer::SetPosition(const QDBusObjectPath &trackId, qlonglong positionUs)
{
    // A stale track id or a place outside the clip is ignored, as the bus
    // asks.
    const MediaSession::Snapshot s = m_owner->session().snapshot();
    if (trackId != m_owner->trackId() || positionUs < 0 || !s.lengthUs || positionUs > *s.lengthUs)
        return;
    if (m_owner->session().seekToUs(positionUs))
        m_owner->seeked(positionUs);
}

void MprisPlayer::OpenUri(const QString &uri)
{
    // Local files only; anything else is not supported and does nothing.
    const QUrl url(uri);
    if (url.isLocalFile())
        m_owner->session().openFile(url.toLocalFile());
}

} // namespace mivona
