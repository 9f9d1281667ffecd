/*
 * Draws a treemap layout and its legend with QPainter, and words the sizes and hover texts that go
 * with it. A whole picture is made by treemapImage, which clears an image to white and then paints
 * the map and the legend onto it. The mark and the hover text each work on a single rectangle of
 * the same layout.
 */
#include "viewer/treemappainter.h"

#include "listfile/sizetext.h"
#include "viewer/discviewtexts.h"

#include <QPainter>

namespace zorvik {

QString windowSize(std::int64_t bytes, bool exact)
{
    return exact ? sizeText(bytes) : discviewtexts::approximately() + sizeText(bytes);
}

void paintTreemap(QPainter &painter, const TreemapLayout &layout)
{
    // fillRect on whole pixels: no antialiasing, no pen; a million calls stay cheap.
    for (const TreemapRect &rect : layout.rects) {
        // Rectangles are filled in list order, so a later one covers an earlier one where they
        // overlap.
        const PixelRect p = rect.folder ? pixelRect(rect) : fileFill(pixelRect(rect));
        painter.fillRect(QRect(p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0),
                         rgbColour(rect.folder ? TreemapLayout::folderRgb(rect.depth) : layout.fileRgb(rect)));
    }
}

void paintTreemapLegend(QPainter &painter, const TreemapPicture &picture)
{
    if (picture.legendLeft >= picture.width)
        return;
    const TreemapLayout &layout = picture.layout;
    painter.setPen(Qt::black);
    int y = 8;
    // Captures y by reference: each call draws one row and moves y down for the next. The text
    // starts 28 pixels in, 6 past the swatch, which takes up 10 to 22.
    const auto entry = [&](std::uint32_t rgb, const QString &text) {
        painter.fillRect(QRect(picture.legendLeft + 10, y + 2, 12, 12), rgbColour(rgb));
        painter.drawText(QRect(picture.legendLeft + 28, y, treemapLegendWidth - 32, treemapLegendRowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
        y += treemapLegendRowHeight;
    };
    for (const TreemapLegendEntry &e : layout.legend) {
        const QString name = e.extension.empty() ? discviewtexts::noExtension()
                                                 : QLatin1Char('.') + QString::fromStdString(e.extension);
        entry(e.rgb, name + QStringLiteral("  ") + sizeText(e.bytes));
    }
    entry(layout.otherRgb, discviewtexts::otherExtensions());
}

QImage treemapImage(const TreemapPicture &picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so whatever the two paint calls leave uncovered needs
    // this fill.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintTreemap(painter, picture.layout);
    paintTreemapLegend(painter, picture);
    return image;
}

void paintTreemapMark(QPainter &painter, const TreemapRect &rect)
{
    const PixelRect p = pixelRect(rect);
    const QRect r(p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    // A one-pixel pen draws an outline one pixel larger than the size given, hence the extra -1.
    // For 10 pixels from 0, the white ring runs along 0 and 9 and the black one along 1 and 8.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(r.adjusted(1, 1, -2, -2));
}

QString treemapItemText(const FolderTree &tree, const TreemapRect &rect)
{
    // The item is a node number for a folder and a record number for a file, so the folder flag
    // must be looked at first.
    if (rect.folder) {
        const FolderTree::Node &node = tree.node(rect.item);
        const QString path = node.path.empty() ? discviewtexts::wholeList()
                                               : QString::fromUtf8(node.path.data(), qsizetype(node.path.size()));
        return path + QStringLiteral("　") + windowSize(node.bytes, node.approximate == 0)
            + QStringLiteral("　") + discviewtexts::filesHeading() + QStringLiteral(" %1").arg(node.files);
    }
    return QString::fromStdString(tree.recordPath(rect.item)) + QStringLiteral("　")
        + windowSize(tree.bytes(rect.item), !tree.isApproximate(rect.item));
}

} // namespace zorvik
