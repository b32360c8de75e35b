#pragma once

#include "mainwindow/SkinnedWindow.h"

namespace mivona {

// The loading window, shown while the start-up work runs.
class frmLoding final : public SkinnedWindow {
    Q_OBJECT
public:
    explicit frmLoding(Forms &forms);
    void Form_Load() override;
};

} // namespace mivona
