#pragma once

#include <memory>

class QWidget;

namespace mivona {

class MediaPlayerControl;
class RealAudioControl;
class WebBrowserControl;
class InternetTransfer;

// Makes the components a window embeds. Controls are parented to `window`
// (QObject ownership) and show themselves in a child widget of it.
class ComponentFactory {
public:
    virtual ~ComponentFactory() = default;
    virtual MediaPlayerControl *createMediaPlayer(QWidget *window) = 0;
    virtual RealAudioControl *createRealAudio(QWidget *window) = 0;
    virtual WebBrowserControl *createWebBrowser(QWidget *window) = 0;
    virtual std::unique_ptr<InternetTransfer> createInternetTransfer() = 0;
};

} // namespace mivona
