#pragma once

#include "components/MediaPlayerControl.h"
#include "components/mpv/MpvControl.h"

namespace mivona {

// The Windows Media control over libmpv.
class MpvMediaPlayer final : public MpvControl<MediaPlayerControl> {
    Q_OBJECT
public:
    MpvMediaPlayer(QWidget *window, const MpvOptions &options, SoundDevice *sound);

    void setAutoStart(bool on) override { m_autoStart = on; }
    void Open(const QString &source) override;
    void Play() override { m_player->play(); }
    void Stop() override { m_player->stop(); }
    void setMute(bool on) override { m_player->setMute(on); }
    bool Mute() const override { return m_player->mute(); }
    void setPlayCount(int count) override { m_player->setPlayCount(count); }
    void setDisplaySize(int size) override;
    int PlayState() const override;
    std::optional<double> Duration() const override { return m_player->duration(); }
    std::optional<double> CurrentPosition() const override { return m_player->position(); }
    bool setCurrentPosition(double seconds) override { return m_player->seek(seconds); }
    QString ClipTitle() const override { return m_player->title(); }

private:
    bool m_autoStart = false;
};

} // namespace mivona
