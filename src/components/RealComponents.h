#pragma once

#include "components/ComponentFactory.h"
#include "components/SchemeMemory.h"
#include "platform/Platform.h"
#include "platform/Settings.h"

#include <QStringList>

#include <memory>

namespace mivona {

struct MpvOptions;

// Where the program looks for its web view plugin, first to last.
QStringList browserPluginFolders();

// The components of the real program: libmpv players, Qt WebEngine views
// and libcurl transfers, configured from the settings.
class RealComponents final : public ComponentFactory {
public:
    RealComponents(const Settings &settings, const Platform &platform,
                   QStringList pluginFolders = browserPluginFolders());

    MediaPlayerControl *createMediaPlayer(QWidget *window) override;
    RealAudioControl *createRealAudio(QWidget *window) override;
    WebBrowserControl *createWebBrowser(QWidget *window) override;
    std::unique_ptr<InternetTransfer> createInternetTransfer() override;

private:
    MpvOptions mpvOptions() const;

    Settings m_settings;
    Platform m_platform;
    std::shared_ptr<SchemeMemory> m_schemes;
    QStringList m_pluginFolders;
};

} // namespace mivona
