#pragma once

#include "overview/treemaplayout.h"
#include "platform/failure.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace zorvik {

/// A treemap as a picture: the map on the left, its legend in a column on
/// the right (on a picture too narrow for both, the map alone).
struct TreemapPicture {
    int width = 0;
    int height = 0;
    int legendLeft = 0; ///< where the legend's column starts; `width` when there is none
    TreemapLayout layout;
};

inline constexpr int treemapLegendWidth = 220;
inline constexpr int treemapLegendRowHeight = 18;

/// Lays out the tree's `folder` for a picture of `width` by `height` pixels.
TreemapPicture treemapPicture(const FolderTree &tree, std::uint32_t folder, int width, int height);

/// The picture as SVG: every rectangle of the layout with a title naming
/// its path and size (shown on hover by most viewers), and the legend.
std::string treemapSvg(const FolderTree &tree, const TreemapPicture &picture);

/// The picture's pixels, 8-bit RGB rows top down: each folder filled with
/// its shade, each file with its extension's colour, the legend's swatches
/// and texts (ASCII; other characters as a box) on white.
std::vector<std::uint8_t> treemapPixels(const TreemapPicture &picture);

/// 8-bit RGB rows as a PNG file's bytes.
QByteArray pngFromRgb(const std::vector<std::uint8_t> &rgb, int width, int height);

/// Writes the picture to `path`, as SVG when its name ends in .svg, else as
/// PNG; the file is replaced whole or not at all.
Status writeTreemapPicture(const QString &path, const FolderTree &tree, const TreemapPicture &picture);

/// A size as the list shows sizes (sizeText), with a leading "~" when it is
/// not exact; UTF-8.
std::string shownSize(std::int64_t bytes, bool exact);

} // namespace zorvik
