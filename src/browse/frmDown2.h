#pragma once

#include "mainwindow/SkinnedWindow.h"

class QLabel;

namespace mivona {

// The compact bar: the collapsed programme browser under the main window,
// showing the current programme's title.
class frmDown2 final : public SkinnedWindow {
    Q_OBJECT
public:
    explicit frmDown2(Forms &forms);
    void Form_Load() override;
    void Form_Unload() override;

    QLabel *Text1;
};

} // namespace mivona
