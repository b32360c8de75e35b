#pragma once

#include "components/ComponentFactory.h"
#include "platform/Platform.h"
#include "platform/Settings.h"

namespace mivona {

// The components of the real program: libmpv players, Qt WebEngine views
// and libcurl transfers, configured from the settings.
class RealComponents final : public ComponentFactory {
public:
    RealComponents(const Settings &settings, const Platform &platform);

    MediaPlayerControl *createMediaPlayer(QWidget *window) override;
    RealAudioControl *createRealAudio(QWidget *window) override;
    WebBrowserControl *createWebBrowser(QWidget *window) override;
    std::unique_ptr<InternetTransfer> createInternetTransfer() override;

private:
    Settings m_settings;
    Platform m_platform;
};

} // namespace mivona
