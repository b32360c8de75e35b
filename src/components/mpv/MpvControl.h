#pragma once

#include "components/PlayerControl.h"
#include "components/mpv/MpvPlayer.h"

namespace mivona {

// Either player control over libmpv: one MpvPlayer in the window, seen in
// its video widget, and the origin the window gave for the next source.
// `Face` is the control it is; that one speaks with its own members.
template <typename Face>
class MpvControl : public Face {
public:
    MpvControl(QWidget *window, const MpvOptions &options, SoundDevice *sound)
        : Face(window), m_player(new MpvPlayer(window, options, sound))
    {
        QObject::connect(m_player, &MpvPlayer::fullScreenRequested, this, &ControlBase::fullScreenRequested);
        QObject::connect(m_player, &MpvPlayer::playedToTheEnd, this, &ControlBase::playedToTheEnd);
    }

    QWidget *widget() const override { return m_player->videoWidget(); }
    bool showsPicture() const override { return m_player->showsPicture(); }
    void setSourceOrigin(SourceOrigin origin) override { m_origin = origin; }
    MpvPlayer *player() const { return m_player; }

protected:
    MpvPlayer *const m_player;
    SourceOrigin m_origin = SourceOrigin::Service;
};

} // namespace mivona
