#pragma once

#include "overview/foldertree.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvik {

/// One rectangle of a treemap: a folder, inside which its subfolders and
/// files lie, or a file. Rectangles come in preorder: a folder, then
/// everything inside it, up to `end`.
struct TreemapRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    std::uint32_t item = 0;  ///< the folder's node in the tree, or the file's record
    std::uint32_t end = 0;   ///< the index past the last rectangle inside this one
    std::uint16_t depth = 0; ///< 0 for the folder laid out
    bool folder = false;
    std::uint8_t colour = 0; ///< a file's entry in the legend (legend.size(): any other extension)
};

/// An extension with its own colour.
struct TreemapLegendEntry {
    std::string extension; ///< UTF-8, lower case; empty: names without one
    std::uint32_t rgb = 0; ///< 0xRRGGBB
    double area = 0;       ///< of its files' rectangles, in square pixels
    std::int64_t bytes = 0; ///< of the files shown
};

/// A rectangle on whole pixels: [x0, x1) by [y0, y1). Every picture of a
/// layout draws by these, so the window's and the files' pictures agree.
struct PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};
PixelRect pixelRect(const TreemapRect &rect);
/// Where a file's colour goes: its pixels less the last column and row,
/// which show the folder behind as the line between neighbours.
PixelRect fileFill(const PixelRect &pixels);

struct TreemapOptions {
    double width = 800;
    double height = 600;
    /// Between a folder's edge and what lies inside it, so nested folders show.
    double folderPadding = 1;
    /// Rectangles narrower or lower than this are not made (nor what would lie inside them).
    double minSide = 1;
    std::size_t legendEntries = 12;
};

struct TreemapLayout {
    std::vector<TreemapRect> rects;
    std::vector<TreemapLegendEntry> legend; ///< the extensions of the most bytes shown first
    std::uint32_t otherRgb = 0xB4B4B4;      ///< files of any extension not in the legend
    double width = 0;
    double height = 0;

    std::uint32_t fileRgb(const TreemapRect &rect) const
    {
        return rect.colour < legend.size() ? legend[rect.colour].rgb : otherRgb;
    }
    /// A folder's fill by its depth: shows as its edge around what lies inside.
    static std::uint32_t folderRgb(std::uint16_t depth);
};

/// Lays out `folder` of the tree (with everything below it) in the options'
/// size by the squarified rule: each folder's subfolders and files, largest
/// first, in rows whose rectangles are as near square as the row allows,
/// each with an area proportional to its bytes. Files and folders of no
/// bytes take no place.
TreemapLayout layoutTreemap(const FolderTree &tree, std::uint32_t folder, const TreemapOptions &options);

/// The rectangle that shows the point: the innermost one holding it.
std::optional<std::size_t> treemapHit(const TreemapLayout &layout, double x, double y);

} // namespace zorvik
