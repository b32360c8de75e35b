#pragma once

#include "components/RealAudioControl.h"
#include "components/mpv/MpvPlayer.h"

namespace mivona {

// The RealAudio control over libmpv. It shows only the video image.
class MpvRealAudio final : public RealAudioControl {
    Q_OBJECT
public:
    MpvRealAudio(QWidget *window, const MpvOptions &options, SoundDevice *sound);

    QWidget *widget() const override { return m_player->videoWidget(); }
    bool showsPicture() const override { return m_player->showsPicture(); }
    MpvPlayer *player() const { return m_player; }

    void setSourceOrigin(SourceOrigin origin) override { m_origin = origin; }
    void SetSource(const QString &source) override { m_source = source; }
    void DoPlay() override;
    void DoStop() override { m_player->stop(); }
    void SetMute(bool on) override { m_player->setMute(on); }
    bool GetMute() const override { return m_player->mute(); }
    int GetPlayState() const override { return toPlayState(m_player->state()); }
    void SetFullScreen() override { m_player->setFullScreen(true); }

    static int toPlayState(MpvPlayer::State state);

private:
    MpvPlayer *m_player;
    QString m_source;
    QString m_opened;
    SourceOrigin m_origin = SourceOrigin::Service;
    SourceOrigin m_openedOrigin = SourceOrigin::Service;
};

} // namespace mivona
