/*
 * Lays a folder out as nested rectangles with areas in proportion to bytes, colours the files by
 * extension and finds the rectangle under a point. Layouter's folder, squarify and place call each
 * other in turn, one round per folder level, and append to one flat list. There a folder stands
 * directly before its contents, and its end index tells where they stop; treemapHit relies on
 * both. Colours are given after the layout, because the legend is ranked by the bytes of the files
 * that got a rectangle.
 */
#include "overview/treemaplayout.h"

#include "overview/liststatistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace zorvik {

std::uint32_t TreemapLayout::folderRgb(std::uint16_t depth)
{
    static constexpr std::array<std::uint32_t, 4> shades{0x505050, 0x707070, 0x909090, 0x606060};
    // The four shades repeat: depth 4 looks like depth 0.
    return shades[depth % shades.size()];
}

namespace {

/// Colours far enough apart to tell side by side.
constexpr std::array<std::uint32_t, 16> palette{
    0x4E79A7, 0xF28E2B, 0xE15759, 0x76B7B2, 0x59A14F, 0xEDC948, 0xB07AA1, 0xFF9DA7,
    0x9C755F, 0x2F4B7C, 0xA0CBE8, 0xFFBE7D, 0x8CD17D, 0xD4A6C8, 0x86BCB6, 0xD37295,
};

// Something to place within a folder; index is a node number when folder is true, otherwise a
// record number, and the two number ranges overlap.
struct Item {
    double area;
    std::uint32_t index;
    bool folder;
};

// Appends the rectangles of one folder and all below it to out. It keeps references to its three
// arguments, so they must outlive it.
class Layouter {
public:
    Layouter(const FolderTree &tree, const TreemapOptions &options, TreemapLayout &out)
        : m_tree(tree), m_options(options), m_out(out), m_leastArea(options.minSide * options.minSide)
    {
    }

    void folder(std::uint32_t node, double x, double y, double w, double h, std::uint16_t depth)
    {
        // A folder too small to draw leaves nothing in the list, neither itself nor its contents.
        if (w < m_options.minSide || h < m_options.minSide)
            return;
        // Kept as an index, since the contents appended below may move the rectangles. The end
        // written as 0 here is set once they are all in.
        const std::size_t self = m_out.rects.size();
        m_out.rects.push_back({x, y, w, h, node, 0, depth, true, 0});
        const double pad = m_options.folderPadding;
        const double ix = x + pad;
        const double iy = y + pad;
        const double iw = w - 2 * pad;
        const double ih = h - 2 * pad;
        const FolderTree::Node &n = m_tree.node(node);
        if (iw >= m_options.minSide && ih >= m_options.minSide && n.bytes > 0) {
            // Area per byte: 100 by 50 inside for 1000 bytes gives 5, so a file of 200 bytes gets
            // an area of 1000. The test above rules out a division by 0.
            const double scale = iw * ih / double(n.bytes);
            std::vector<Item> items;
            // Turns false once something with bytes is left out. Empty files and folders take no
            // space, so leaving them out changes nothing.
            bool whole = true;
            // What could not make a rectangle of the least size is left out before sorting:
            // with a million files most are.
            for (const std::uint32_t child : n.children) {
                const double area = double(m_tree.node(child).bytes) * scale;
                if (area >= m_leastArea)
                    items.push_back({area, child, true});
                else
                    whole = whole && area == 0;
            }
            for (const std::uint32_t record : m_tree.ownRecords(node)) {
                const double area = double(m_tree.bytes(record)) * scale;
                if (area >= m_leastArea)
                    items.push_back({area, record, false});
                else
                    whole = whole && area == 0;
            }
            // squarify needs the largest first. The further keys settle ties, folders before
            // files, so the same tree gives the same picture.
            std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
                return a.area != b.area ? a.area > b.area : (a.folder != b.folder ? a.folder : a.index < b.index);
            });
            squarify(items, whole, ix, iy, iw, ih, std::uint16_t(depth + 1));
        }
        m_out.rects[self].end = std::uint32_t(m_out.rects.size());
    }

private:
    static double worst(double sum, double largest, double least, double side)
    {
        // The least square ratio of sides in a row of this total area laid along side; the largest
        // and the least item bound the others. One item of 40 along a side of 10 is 4 by 10,
        // giving 2.5; two such items are 8 by 5 each, giving 1.6.
        const double side2 = side * side;
        const double sum2 = sum * sum;
        return std::max(side2 * largest / sum2, sum2 / (side2 * least));
    }

    void place(const Item &item, double x, double y, double w, double h, std::uint16_t depth)
    {
        // Enough area does not mean enough width: a long thin item can still fall below the least
        // side. Folders test that themselves, files are tested here.
        if (item.folder) {
            folder(item.index, x, y, w, h, depth);
        } else if (w >= m_options.minSide && h >= m_options.minSide) {
            const auto at = std::uint32_t(m_out.rects.size());
            m_out.rects.push_back({x, y, w, h, item.index, at + 1, depth, false, 0});
        }
    }

    void squarify(const std::vector<Item> &items, bool whole, double x, double y, double w, double h, std::uint16_t depth)
    {
        std::size_t i = 0;
        while (i < items.size() && w > 0 && h > 0) {
            // Rows run along the shorter side of the space left, which keeps the items closer to
            // squares.
            const double side = std::min(w, h);
            double sum = 0;
            // Infinity lets the first item in whatever its shape, so each row has at least one
            // item and the outer loop moves on.
            double previous = std::numeric_limits<double>::infinity();
            std::size_t j = i;
            while (j < items.size()) {
                const double next = sum + items[j].area;
                const double ratio = worst(next, items[i].area, items[j].area, side);
                // One more item would make the worst shape in the row worse, so the row is closed
                // and this item starts the next one.
                if (ratio > previous)
                    break;
                sum = next;
                previous = ratio;
                ++j;
            }
            // The last row takes what is left, so rounding leaves no gap at the far edge;
            // not when small items were left out, whose place stays empty.
            const bool last = whole && j == items.size();
            if (w >= h) {
                const double thickness = last ? w : std::min(w, sum / h);
                double at = y;
                for (std::size_t k = i; k < j; ++k) {
                    // The last item of a row takes the rest of its length, so rounding errors
                    // don't add up to a gap or an overhang.
                    const double length = k + 1 == j ? y + h - at : items[k].area / thickness;
                    place(items[k], x, at, thickness, length, depth);
                    at += length;
                }
                // The next row gets what remains beside this one, and its direction is chosen anew
                // from the new sides.
                x += thickness;
                w -= thickness;
            } else {
                const double thickness = last ? h : std::min(h, sum / w);
                double at = x;
                for (std::size_t k = i; k < j; ++k) {
                    const double length = k + 1 == j ? x + w - at : items[k].area / thickness;
                    place(items[k], at, y, length, thickness, depth);
                    at += length;
                }
                y += thickness;
                h -= thickness;
            }
            i = j;
        }
    }

    const FolderTree &m_tree;
    const TreemapOptions &m_options;
    TreemapLayout &m_out;
    double m_leastArea;
};

} // namespace

TreemapLayout layoutTreemap(const FolderTree &tree, std::uint32_t folder, const TreemapOptions &options)
{
    TreemapLayout layout;
    layout.width = options.width;
    layout.height = options.height;
    if (tree.nodes().empty())
        return layout;
    Layouter(tree, options, layout).folder(folder, 0, 0, options.width, options.height, 0);

    // The legend names the extensions of the most bytes shown.
    const RecordStore &store = tree.store();
    std::unordered_map<std::string, std::uint32_t> index;
    std::vector<TreemapLegendEntry> extensions;
    // Runs parallel to the rectangles; the entries of folders stay 0 and are not read.
    std::vector<std::uint32_t> extensionOfRect(layout.rects.size(), 0);
    for (std::size_t i = 0; i < layout.rects.size(); ++i) {
        const TreemapRect &rect = layout.rects[i];
        if (rect.folder)
            continue;
        auto [at, added] = index.try_emplace(extensionOf(store.field(rect.item, ListField::FileName)),
                                             std::uint32_t(extensions.size()));
        if (added)
            extensions.push_back({at->first, 0, 0, 0});
        // Adds up the files that have a rectangle, so an extension's figures here can be lower
        // than in the list statistics.
        extensions[at->second].area += rect.w * rect.h;
        addBytes(extensions[at->second].bytes, tree.bytes(rect.item));
        extensionOfRect[i] = at->second;
    }
    // Positions are sorted instead of the entries, because extensionOfRect points at the entries
    // where they stand.
    std::vector<std::uint32_t> order(extensions.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return extensions[a].bytes != extensions[b].bytes ? extensions[a].bytes > extensions[b].bytes
                                                          : extensions[a].extension < extensions[b].extension;
    });
    const std::size_t shown = std::min({options.legendEntries, order.size(), palette.size()});
    // The value shown, one past the last legend entry, marks an extension without a legend entry:
    // with 3 entries, colours 0 to 2 are theirs and 3 is for the rest.
    std::vector<std::uint8_t> colourOf(extensions.size(), std::uint8_t(shown));
    for (std::size_t k = 0; k < shown; ++k) {
        TreemapLegendEntry entry = extensions[order[k]];
        entry.rgb = palette[k];
        layout.legend.push_back(std::move(entry));
        colourOf[order[k]] = std::uint8_t(k);
    }
    for (std::size_t i = 0; i < layout.rects.size(); ++i) {
        if (!layout.rects[i].folder)
            layout.rects[i].colour = colourOf[extensionOfRect[i]];
    }
    return layout;
}

PixelRect pixelRect(const TreemapRect &rect)
{
    // The edges are rounded, not the width and height, so neighbours that meet at 10.4 both get
    // pixel edge 10, with no gap or overlap between them.
    const auto at = [](double v) { return int(std::lround(v)); };
    return {at(rect.x), at(rect.y), at(rect.x + rect.w), at(rect.y + rect.h)};
}

PixelRect fileFill(const PixelRect &p)
{
    PixelRect fill = p;
    // Gives up the last pixel column, and below it the last row, as a line between neighbours: 3
    // pixels become 2, but 2 stay 2 so that small files remain visible.
    if (fill.x1 - fill.x0 > 2)
        --fill.x1;
    if (fill.y1 - fill.y0 > 2)
        --fill.y1;
    return fill;
}

std::optional<std::size_t> treemapHit(const TreemapLayout &layout, double x, double y)
{
    std::optional<std::size_t> hit;
    std::size_t i = 0;
    std::size_t end = layout.rects.size();
    while (i < end) {
        const TreemapRect &r = layout.rects[i];
        // Left and top edges belong to a rectangle, right and bottom ones don't, so a point on a
        // shared edge has one owner.
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) {
            hit = i;
            if (!r.folder)
                break;
            // From here on only the folder's contents are searched. If none of them holds the
            // point, as in the padding, the folder stays the hit.
            end = r.end;
            ++i;
        } else {
            // Jumps over a missed folder with all it contains; the other branch makes sure the
            // search always moves forward.
            i = r.end > i ? r.end : i + 1;
        }
    }
    return hit;
}

} // namespace zorvik
