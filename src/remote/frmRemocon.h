#pragma once

#include "mainwindow/SkinnedWindow.h"

namespace mivona {

// The remote-control panel, standing to the right of the main window.
class frmRemocon final : public SkinnedWindow {
    Q_OBJECT
public:
    explicit frmRemocon(Forms &forms);
    void Form_Load() override;

    qint16 Ch_Num = 0;
};

} // namespace mivona
