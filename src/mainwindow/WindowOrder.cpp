#include "mainwindow/WindowOrder.h"

#include "mainwindow/FormWindow.h"

#include <QWindow>

namespace mivona {

bool isTopmost(const FormWindow *window)
{
    const QWindow *handle = window->windowHandle();
    return handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint);
}

void SetWindowPos(FormWindow *window, InsertAfter where)
{
    if (!window)
        return;
    const bool topmost = where == InsertAfter::Topmost;
    window->Move(window->Left(), window->Top(), window->Width(), window->Height());
    window->show();
    // Set on the platform window, after the show (which hands the widget's
    // own flags to it): changing the widget's flags would make a new native
    // window, and the video drawn into the old one would be lost.
    if (QWindow *handle = window->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, topmost);
    if (where == InsertAfter::Bottom)
        window->lower();
    else
        window->raise();
}

} // namespace mivona
