/*
 * Turns a folder of the tree into a treemap picture and writes it as SVG or PNG. treemapPicture
 * fixes the size, splits off the legend column and runs the layout; the result then goes to
 * treemapSvg, or to treemapPixels and on to pngFromRgb. Both drawing paths walk the layout's
 * rectangles in their stored order, a folder before its contents, so what lies inside is painted
 * over its folder. Both also use the same pixel rounding and the same legend positions, so a
 * change to one path's geometry has to be made in the other. writeTreemapPicture picks the path by
 * the file name's ending.
 */
#include "overview/treemappicture.h"

#include "overview/asciifont.h"
#include "listfile/sizetext.h"

#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace zorvik {

std::string shownSize(std::int64_t bytes, bool exact)
{
    std::string text = exact ? std::string() : std::string("~");
    return text + sizeText(bytes).toStdString();
}

// With a legend width of 220, a picture 660 pixels wide is the first to get a legend: the map
// takes 440 and legendLeft is 440. At 659 the map takes it all and legendLeft equals the width,
// which the drawing functions read as "no legend".
TreemapPicture treemapPicture(const FolderTree &tree, std::uint32_t folder, int width, int height)
{
    TreemapPicture picture;
    // A size of zero or less becomes one pixel, so the raster and the PNG header get positive
    // dimensions.
    picture.width = std::max(width, 1);
    picture.height = std::max(height, 1);
    // The legend takes its column only where the map keeps most of the width.
    picture.legendLeft = picture.width >= 3 * treemapLegendWidth ? picture.width - treemapLegendWidth : picture.width;
    TreemapOptions options;
    options.width = picture.legendLeft;
    options.height = picture.height;
    // Two rows are held back, one for "(other)" and one for the margins. A height of 600 gives 33
    // - 2 = 31 entries; with "(other)" that is 32 rows, from y = 8 to 584. The clamp to 0 comes
    // before the cast, as a negative number would turn into a huge std::size_t.
    options.legendEntries = std::size_t(std::max(picture.height / treemapLegendRowHeight - 2, 0));
    picture.layout = layoutTreemap(tree, folder, options);
    return picture;
}

namespace {

/// Text that stands in XML: the five special characters as references, and
/// the characters XML cannot carry at all (controls) as U+FFFD.
void appendXml(std::string &out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Written as references, these three reach the reader unchanged; a parser would turn a
        // literal carriage return into a line feed.
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
            // The cast matters where char is signed: the bytes of a UTF-8 sequence would be
            // negative there and be replaced as controls.
            if (static_cast<unsigned char>(c) < 0x20)
                out += "\xEF\xBF\xBD";
            else
                out += c;
        }
    }
}

// Seven characters and the terminating zero fill the buffer exactly. The mask keeps the number to
// six digits, so 0xB4B4B4 gives "#B4B4B4" and higher bits cannot lengthen it.
void appendColour(std::string &out, std::uint32_t rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
    out += text;
}

// Leaves the tag open after the fill attribute: the caller must close it, with "/>" for a legend
// swatch or with ">" and a title for a map rectangle.
void appendRect(std::string &out, const PixelRect &p, std::uint32_t rgb)
{
    out += "<rect x=\"" + std::to_string(p.x0) + "\" y=\"" + std::to_string(p.y0) + "\" width=\""
        + std::to_string(p.x1 - p.x0) + "\" height=\"" + std::to_string(p.y1 - p.y0) + "\" fill=\"";
    appendColour(out, rgb);
    out += '"';
}

/// The file's or folder's path as its title says it.
std::string itemPath(const FolderTree &tree, const TreemapRect &rect)
{
    if (rect.folder)
        return std::string(tree.node(rect.item).path);
    return tree.recordPath(rect.item);
}

std::string itemSize(const FolderTree &tree, const TreemapRect &rect)
{
    // A folder's size counts as exact only while its node's `approximate` is zero; a file is asked
    // about by its own record.
    if (rect.folder) {
        const FolderTree::Node &node = tree.node(rect.item);
        return shownSize(node.bytes, node.approximate == 0);
    }
    return shownSize(tree.bytes(rect.item), !tree.isApproximate(rect.item));
}

std::string legendText(const TreemapLegendEntry &entry)
{
    return (entry.extension.empty() ? std::string("(none)") : "." + entry.extension) + "  "
        + shownSize(entry.bytes, true);
}

// A white canvas of three bytes a pixel, rows top down with no padding between them, which is the
// order pngFromRgb reads. Everything is drawn through fill, glyph pixels included, so its clipping
// covers text as well.
class Raster {
public:
    Raster(int width, int height) : m_width(width), m_height(height), m_rgb(std::size_t(width) * std::size_t(height) * 3, 0xFF) {}

    // The rectangle is taken by value so it can be clipped in place. On a canvas 100 wide, columns
    // 90 to 120 paint 90 to 99 only.
    void fill(PixelRect p, std::uint32_t rgb)
    {
        p.x0 = std::clamp(p.x0, 0, m_width);
        p.x1 = std::clamp(p.x1, 0, m_width);
        p.y0 = std::clamp(p.y0, 0, m_height);
        p.y1 = std::clamp(p.y1, 0, m_height);
        const auto r = std::uint8_t(rgb >> 16);
        const auto g = std::uint8_t(rgb >> 8);
        const auto b = std::uint8_t(rgb);
        for (int y = p.y0; y < p.y1; ++y) {
            std::uint8_t *at = &m_rgb[(std::size_t(y) * std::size_t(m_width) + std::size_t(p.x0)) * 3];
            for (int x = p.x0; x < p.x1; ++x) {
                *at++ = r;
                *at++ = g;
                *at++ = b;
            }
        }
    }

    /// ASCII text at (x, y), its cell's top left; any other character as a box.
    void text(int x, int y, std::string_view text, std::uint32_t rgb, int right)
    {
        // Stops before the first cell that would cross `right`, so a long text ends on a whole
        // character.
        for (std::size_t i = 0; i < text.size() && x + asciiGlyphWidth <= right; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x80 && c < 0xC0)
                continue; // the rest of a UTF-8 sequence: its first byte drew the box
            if (c >= 32 && c < 127) {
                const auto &glyph = asciiGlyphs[c - 32];
                for (int row = 0; row < asciiGlyphHeight; ++row) {
                    for (int column = 0; column < asciiGlyphWidth; ++column) {
                        // Bit 0 of a glyph's row is its leftmost column. The shift binds tighter
                        // than the mask, so this tests one bit.
                        if (glyph[std::size_t(row)] >> column & 1)
                            fill({x + column, y + row, x + column + 1, y + row + 1}, rgb);
                    }
                }
            } else {
                // The box's four strokes: top, bottom, left and right, one pixel thick and one
                // pixel in from the cell's sides.
                fill({x + 1, y + 2, x + asciiGlyphWidth - 1, y + 3}, rgb);
                fill({x + 1, y + 9, x + asciiGlyphWidth - 1, y + 10}, rgb);
                fill({x + 1, y + 2, x + 2, y + 10}, rgb);
                fill({x + asciiGlyphWidth - 2, y + 2, x + asciiGlyphWidth - 1, y + 10}, rgb);
            }
            // Continuation bytes skip this step through the `continue` above, so a character of
            // three UTF-8 bytes takes one cell, not three.
            x += asciiGlyphWidth;
        }
    }

    // Moves the pixels out, so it has to be the last call on a raster.
    std::vector<std::uint8_t> take() { return std::move(m_rgb); }

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_rgb;
};

// Appends one PNG chunk: length, type, data, CRC. The length counts the data alone, while the CRC
// covers type and data, which is why `start` is taken after the length is written. For the 13
// bytes of IHDR the length says 13 and the CRC runs over 17.
void appendChunk(QByteArray &png, const char type[4], const QByteArray &data)
{
    // PNG stores its numbers with the highest byte first.
    const auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.append(char(v >> shift & 0xFF));
    };
    put32(std::uint32_t(data.size()));
    const auto start = png.size();
    png.append(type, 4);
    png.append(data);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(png.constData() + start), uInt(png.size() - start));
    put32(std::uint32_t(crc));
}

} // namespace

std::string treemapSvg(const FolderTree &tree, const TreemapPicture &picture)
{
    std::string out;
    // A rough guess at the final size that saves reallocations; the text may grow past it.
    out.reserve(picture.layout.rects.size() * 120 + 1024);
    const std::string w = std::to_string(picture.width);
    const std::string h = std::to_string(picture.height);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w
        + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\" shape-rendering=\"crispEdges\">\n";
    out += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"#FFFFFF\"/>\n";
    const TreemapLayout &layout = picture.layout;
    for (const TreemapRect &rect : layout.rects) {
        const PixelRect pixels = pixelRect(rect);
        appendRect(out, rect.folder ? pixels : fileFill(pixels),
                   rect.folder ? TreemapLayout::folderRgb(rect.depth) : layout.fileRgb(rect));
        out += "><title>";
        appendXml(out, itemPath(tree, rect));
        out += "  ";
        appendXml(out, itemSize(tree, rect));
        out += "</title></rect>\n";
    }
    if (picture.legendLeft < picture.width) {
        out += "<g font-family=\"sans-serif\" font-size=\"12\">\n";
        int y = 8;
        // Draws one legend row and moves `y` on to the next, so the order of the calls is the
        // order on the picture.
        const auto entry = [&](std::uint32_t rgb, const std::string &text) {
            appendRect(out, {picture.legendLeft + 10, y + 2, picture.legendLeft + 22, y + 14}, rgb);
            // An SVG text's y is its baseline, hence y + 12 here where the raster, which places a
            // cell by its top, uses y + 2.
            out += "/>\n<text x=\"" + std::to_string(picture.legendLeft + 28) + "\" y=\"" + std::to_string(y + 12)
                + "\">";
            appendXml(out, text);
            out += "</text>\n";
            y += treemapLegendRowHeight;
        };
        for (const TreemapLegendEntry &e : layout.legend)
            entry(e.rgb, legendText(e));
        entry(layout.otherRgb, "(other)");
        out += "</g>\n";
    }
    out += "</svg>\n";
    return out;
}

std::vector<std::uint8_t> treemapPixels(const TreemapPicture &picture)
{
    Raster raster(picture.width, picture.height);
    const TreemapLayout &layout = picture.layout;
    for (const TreemapRect &rect : layout.rects) {
        const PixelRect pixels = pixelRect(rect);
        if (rect.folder)
            raster.fill(pixels, TreemapLayout::folderRgb(rect.depth));
        else
            raster.fill(fileFill(pixels), layout.fileRgb(rect));
    }
    if (picture.legendLeft < picture.width) {
        int y = 8;
        const auto entry = [&](std::uint32_t rgb, const std::string &text) {
            raster.fill({picture.legendLeft + 10, y + 2, picture.legendLeft + 22, y + 14}, rgb);
            // The right limit leaves two pixels free at the edge: of the column's 220 pixels, 190
            // are left for text.
            raster.text(picture.legendLeft + 28, y + 2, text, 0x000000, picture.width - 2);
            y += treemapLegendRowHeight;
        };
        for (const TreemapLegendEntry &e : layout.legend)
            entry(e.rgb, legendText(e));
        entry(layout.otherRgb, "(other)");
    }
    return raster.take();
}

// `rgb` must hold at least width * height * 3 bytes, as the rows are read by offset without a
// check.
QByteArray pngFromRgb(const std::vector<std::uint8_t> &rgb, int width, int height)
{
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray header;
    for (const int v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char(std::uint32_t(v) >> shift & 0xFF));
    }
    header.append(char(8)); // bits a sample
    header.append(char(2)); // RGB
    header.append(char(0)); // deflate
    header.append(char(0)); // the one filter method
    header.append(char(0)); // not interlaced
    appendChunk(png, "IHDR", header);

    // Each row behind its filter byte 0 (none): a treemap's runs of one colour
    // deflate well as they are. Rows go through the stream one by one, so a
    // large picture is not held a second time.
    z_stream stream{};
    deflateInit(&stream, 6);
    const std::size_t rowBytes = std::size_t(width) * 3;
    QByteArray packed;
    std::vector<std::uint8_t> out(std::size_t(1) << 16);
    // Feeds one piece of input and collects what deflate gives out. A completely filled output
    // buffer may mean more is waiting, so the loop goes on until a call leaves room in it.
    const auto pump = [&](const std::uint8_t *data, std::size_t size, int flush) {
        stream.next_in = const_cast<Bytef *>(data);
        stream.avail_in = uInt(size);
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            packed.append(reinterpret_cast<const char *>(out.data()), qsizetype(out.size() - stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && stream.avail_in > 0));
    };
    const std::uint8_t filter = 0;
    for (int y = 0; y < height; ++y) {
        pump(&filter, 1, Z_NO_FLUSH);
        pump(rgb.data() + std::size_t(y) * rowBytes, rowBytes, Z_NO_FLUSH);
    }
    // deflate holds data back between calls; finishing with no new input brings out the rest and
    // the stream's trailer, so it must come before deflateEnd.
    pump(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    return png;
}

Status writeTreemapPicture(const QString &path, const FolderTree &tree, const TreemapPicture &picture)
{
    QByteArray bytes;
    // Any other ending, or none, gets PNG data: "map.SVG" is written as SVG, "map.jpg" as PNG.
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        const std::string svg = treemapSvg(tree, picture);
        bytes = QByteArray(svg.data(), qsizetype(svg.size()));
    } else {
        bytes = pngFromRgb(treemapPixels(picture), picture.width, picture.height);
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place at commit. A failed open or a
    // short write ends the chain before commit, so an existing file at the path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Failure{FailureNumber::Other, path + QStringLiteral(": ") + file.errorString()};
    return {};
}

} // namespace zorvik
