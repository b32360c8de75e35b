#pragma once

#include "components/MediaPlayerControl.h"
#include "components/mpv/MpvPlayer.h"

namespace mivona {

// The Windows Media control over libmpv.
class MpvMediaPlayer final : public MediaPlayerControl {
    Q_OBJECT
public:
    MpvMediaPlayer(QWidget *window, const MpvOptions &options, SoundDevice *sound);

    QWidget *widget() const override { return m_player->videoWidget(); }
    bool showsPicture() const override { return m_player->showsPicture(); }
    MpvPlayer *player() const { return m_player; }

    void setAutoStart(bool on) override { m_autoStart = on; }
    void setSourceOrigin(SourceOrigin origin) override { m_origin = origin; }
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
    MpvPlayer *m_player;
    bool m_autoStart = false;
    SourceOrigin m_origin = SourceOrigin::Service;
};

} // namespace mivona
