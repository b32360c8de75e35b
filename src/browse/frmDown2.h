#pragma once

#include "browse/BrowserWindow.h"

namespace mivona {

// The compact bar: the collapsed programme browser under the main window,
// the current programme's title, play, stop and expand.
class frmDown2 final : public BrowserWindow {
    Q_OBJECT
public:
    explicit frmDown2(Forms &forms);

protected:
    // Expand into the browser: the panel back if it is closed, and the
    // current category loaded again.
    void thirdButton_Click() override;
};

} // namespace mivona
