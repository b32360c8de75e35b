#pragma once

#include "browse/BrowserWindow.h"

namespace mivona {

// The compact bar: the collapsed programme browser under the main window,
// showing the current programme's title.
class frmDown2 final : public BrowserWindow {
    Q_OBJECT
public:
    explicit frmDown2(Forms &forms);
};

} // namespace mivona
