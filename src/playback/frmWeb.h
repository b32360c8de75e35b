#pragma once

#include "mainwindow/FormWindow.h"

namespace mivona {

class WebBrowserControl;

// The web overlay: the service's banner page over the video area while a
// stream buffers.
class frmWeb final : public FormWindow {
    Q_OBJECT
public:
    explicit frmWeb(Forms &forms);
    void Form_Load() override;

    WebBrowserControl *WebBrowser1;
};

} // namespace mivona
