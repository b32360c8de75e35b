#pragma once

#include "browse/BrowserWindow.h"

#include <QList>

namespace mivona {

class ImageControl;

// The compact bar: the collapsed programme browser under the main window,
// the current programme's title, play, stop and expand.
class frmDown2 final : public BrowserWindow {
    Q_OBJECT
public:
    explicit frmDown2(Forms &forms);

    QList<ImageControl *> imgB; // play, stop, expand

    void imgB_Click(int Index);
};

} // namespace mivona
