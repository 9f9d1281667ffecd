#pragma once

#include "overview/treemappicture.h"

#include <QColor>
#include <QImage>
#include <QString>

class QPainter;

namespace zorvik {

inline QColor rgbColour(std::uint32_t rgb) { return QColor::fromRgb(QRgb(0xFF000000u | rgb)); }

/// Paints the layout's rectangles as the picture files show them (by pixelRect and fileFill).
void paintTreemap(QPainter &painter, const TreemapLayout &layout);
/// The legend's column: each extension's swatch, name and bytes shown, in the painter's font.
void paintTreemapLegend(QPainter &painter, const TreemapPicture &picture);
/// The whole picture, map and legend, on white.
QImage treemapImage(const TreemapPicture &picture);
/// The outline that marks the rectangle under the pointer.
void paintTreemapMark(QPainter &painter, const TreemapRect &rect);

/// What hovering a rectangle says: its path and its size, as the window shows sizes.
QString treemapItemText(const FolderTree &tree, const TreemapRect &rect);
/// A size as the window shows it: the list's size text, after "約" when not exact.
QString windowSize(std::int64_t bytes, bool exact);

} // namespace zorvik
