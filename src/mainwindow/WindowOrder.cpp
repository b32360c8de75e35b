#include "mainwindow/WindowOrder.h"

#include "mainwindow/FormWindow.h"

namespace mivona {

void SetWindowPos(FormWindow *window, InsertAfter where)
{
    if (!window)
        return;
    const bool topmost = where == InsertAfter::Topmost;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != topmost) {
        // Changing the flag takes the window off the screen; it is shown
        // again below.
        window->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    }
    window->Move(window->Left(), window->Top(), window->Width(), window->Height());
    window->show();
    if (where == InsertAfter::Bottom)
        window->lower();
    else
        window->raise();
}

} // namespace mivona
