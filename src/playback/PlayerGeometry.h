#pragma once

namespace mivona {

// Where a player window stands over the main window's video area at layout
// scale s, in single precision as the layout computes it: the window in
// twips, its player control in pixels.
struct PlayerPlacement {
    float left;
    float top;
    float width;
    float height;
    float controlWidth;
    float controlHeight;
};

PlayerPlacement playerPlacement(double mainLeft, double mainTop, float s);

} // namespace mivona
