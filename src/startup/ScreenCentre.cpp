#include "startup/ScreenCentre.h"

#include "mainwindow/Context.h"
#include "mainwindow/FormWindow.h"

namespace mivona {

void centreOnScreen(FormWindow *window)
{
    const ScreenInfo *screen = window->context().platform.screen;
    if (!screen)
        return;
    const QSize s = screen->sizeTwips();
    window->Move((s.width() - window->Width()) / 2, (s.height() - window->Height()) / 2);
}

} // namespace mivona
