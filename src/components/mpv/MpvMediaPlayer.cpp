#include "components/mpv/MpvMediaPlayer.h"

namespace mivona {

MpvMediaPlayer::MpvMediaPlayer(QWidget *window, const MpvOptions &options, SoundDevice *sound)
    : MpvControl(window, options, sound)
{
    connect(m_player, &MpvPlayer::bufferingChanged, this, &MediaPlayerControl::Buffering);
    connect(m_player, &MpvPlayer::failed, this, &MediaPlayerControl::Error);
    connect(m_player, &MpvPlayer::streamStarted, this, &MediaPlayerControl::NewStream);
    connect(m_player, &MpvPlayer::stateChanged, this, [this] { emit PlayStateChange(PlayState()); });
}

void MpvMediaPlayer::Open(const QString &source)
{
    m_player->open(source, m_origin);
    // Without auto-start the source is opened and waits for Play.
    if (!m_autoStart)
        m_player->stop();
}

void MpvMediaPlayer::setDisplaySize(int size)
{
    if (size == FullScreen)
        m_player->setFullScreen(true);
    else if (size == FitToSize)
        m_player->setStretch(true);
}

int MpvMediaPlayer::PlayState() const
{
    switch (m_player->state()) {
    case MpvPlayer::State::Stopped:
        return Stopped;
    case MpvPlayer::State::Paused:
        return Paused;
    case MpvPlayer::State::Playing:
        return Playing;
    case MpvPlayer::State::Loading:
    case MpvPlayer::State::Buffering:
        return Waiting;
    }
    return Stopped;
}

} // namespace mivona
