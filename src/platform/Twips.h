#pragma once

namespace mivona {

// Every window's geometry is kept in twips, laid out at a fixed 15 twips to
// the pixel whatever the screen: the skins are drawn for it.
inline constexpr double TwipsPerPixel = 15.0;

} // namespace mivona
