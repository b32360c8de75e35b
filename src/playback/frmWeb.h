#pragma once

#include "playback/PlayerWindow.h"

namespace mivona {

class WebBrowserControl;

// The web overlay: the service's banner page over the video area while a
// stream buffers.
class frmWeb final : public PlayerWindow {
    Q_OBJECT
public:
    explicit frmWeb(Forms &forms);
    void Form_Load() override;

    WebBrowserControl *WebBrowser1;

    // A stream buffers: at scale 1.0 exactly the overlay covers the video
    // area (created, and its banner loaded, if it is not there).
    static void showOverVideo(Forms &forms);
};

} // namespace mivona
