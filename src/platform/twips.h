#pragma once

namespace zorvik {

/// The windows were drawn in twips; both lay themselves out through this one
/// conversion so their sizes stay in step.
inline constexpr int twipsPerPixel = 15;

/// Twips to logical pixels, halves rounded away from zero.
inline int pixelsFromTwips(double twips) { return int(twips / twipsPerPixel + (twips < 0 ? -0.5 : 0.5)); }

} // namespace zorvik
