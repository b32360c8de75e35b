#pragma once

#include "browse/BrowserWindow.h"

namespace mivona {

// The programme browser under the main window: the category tree or a
// page of the service, the current programme's title, play, stop and
// collapse. (The tree, the web view and the buttons come with the
// category menus.)
class frmDown final : public BrowserWindow {
    Q_OBJECT
public:
    explicit frmDown(Forms &forms);
    void Form_Load() override;
};

} // namespace mivona
