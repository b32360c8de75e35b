#include "components/mpv/MpvRealAudio.h"

namespace mivona {

MpvRealAudio::MpvRealAudio(QWidget *window, const MpvOptions &options, SoundDevice *sound)
    : MpvControl(window, options, sound)
{
    connect(m_player, &MpvPlayer::bufferingChanged, this, [this](bool start) {
        if (start)
            emit OnBuffering(0, 0);
    });
    connect(m_player, &MpvPlayer::stateChanged, this,
            [this](MpvPlayer::State state) { emit OnPlayStateChange(toPlayState(state)); });
}

void MpvRealAudio::DoPlay()
{
    // Without a clip there is nothing to play: no open, no event (and so no
    // buffering banner over whatever plays in the other player).
    if (m_source.isEmpty())
        return;
    // A new source is opened from its start; the same one resumes, or
    // starts again once it has stopped.
    if (m_source != m_opened || m_origin != m_openedOrigin || m_player->state() == MpvPlayer::State::Stopped) {
        m_opened = m_source;
        m_openedOrigin = m_origin;
        m_player->open(m_source, m_origin);
    } else {
        m_player->play();
    }
}

int MpvRealAudio::toPlayState(MpvPlayer::State state)
{
    switch (state) {
    case MpvPlayer::State::Stopped:
        return Stopped;
    case MpvPlayer::State::Loading:
        return Contacting;
    case MpvPlayer::State::Buffering:
        return BufferingState;
    case MpvPlayer::State::Playing:
        return Playing;
    case MpvPlayer::State::Paused:
        return Paused;
    }
    return Stopped;
}

} // namespace mivona
