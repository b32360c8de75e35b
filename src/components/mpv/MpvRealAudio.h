#pragma once

#include "components/RealAudioControl.h"
#include "components/mpv/MpvControl.h"

namespace mivona {

// The RealAudio control over libmpv. It shows only the video image.
class MpvRealAudio final : public MpvControl<RealAudioControl> {
    Q_OBJECT
public:
    MpvRealAudio(QWidget *window, const MpvOptions &options, SoundDevice *sound);

    void SetSource(const QString &source) override { m_source = source; }
    void DoPlay() override;
    void DoStop() override { m_player->stop(); }
    void SetMute(bool on) override { m_player->setMute(on); }
    bool GetMute() const override { return m_player->mute(); }
    int GetPlayState() const override { return toPlayState(m_player->state()); }
    void SetFullScreen() override { m_player->setFullScreen(true); }

    static int toPlayState(MpvPlayer::State state);

private:
    QString m_source;
    QString m_opened;
    SourceOrigin m_openedOrigin = SourceOrigin::Service;
};

} // namespace mivona
