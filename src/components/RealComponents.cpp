#include "components/RealComponents.h"

#include "components/curl/CurlTransfer.h"
#include "components/mpv/MpvMediaPlayer.h"
#include "components/mpv/MpvRealAudio.h"
#include "components/webengine/WebEngineBrowser.h"

namespace mivona {
namespace {

MpvOptions mpvOptions(const Settings &s)
{
    return MpvOptions{s.vo, s.ao, s.connectTimeoutSeconds, s.fetchTimeoutSeconds, s.codePage};
}

} // namespace

RealComponents::RealComponents(const Settings &settings, const Platform &platform)
    : m_settings(settings), m_platform(platform)
{
}

MediaPlayerControl *RealComponents::createMediaPlayer(QWidget *window)
{
    return new MpvMediaPlayer(window, mpvOptions(m_settings), m_platform.sound);
}

RealAudioControl *RealComponents::createRealAudio(QWidget *window)
{
    return new MpvRealAudio(window, mpvOptions(m_settings), m_platform.sound);
}

WebBrowserControl *RealComponents::createWebBrowser(QWidget *window)
{
    return new WebEngineBrowser(window, m_platform.shell);
}

std::unique_ptr<InternetTransfer> RealComponents::createInternetTransfer()
{
    CurlOptions options;
    options.connectTimeoutSeconds = m_settings.connectTimeoutSeconds;
    options.totalTimeoutSeconds = m_settings.fetchTimeoutSeconds;
    options.maxBodyBytes = m_settings.maxReplyBytes;
    options.codePage = m_settings.codePage;
    return std::make_unique<CurlTransfer>(options);
}

} // namespace mivona
