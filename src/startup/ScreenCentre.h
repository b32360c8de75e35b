#pragma once

namespace mivona {

class FormWindow;

// Puts a window in the middle of the primary screen.
void centreOnScreen(FormWindow *window);

} // namespace mivona
