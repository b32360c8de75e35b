#pragma once

#include "mainwindow/SkinnedWindow.h"

class QLabel;

namespace mivona {

// The programme browser under the main window: the category tree or a
// page of the service, the current programme's title, play, stop and
// collapse. (The tree, the web view and the buttons come with the
// category menus.)
class frmDown final : public SkinnedWindow {
    Q_OBJECT
public:
    explicit frmDown(Forms &forms);
    void Form_Load() override;
    void Form_Unload() override;

    QLabel *Text1;
};

} // namespace mivona
