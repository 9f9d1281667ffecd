#pragma once

#include "platform/twips.h"

#include <QColor>
#include <QString>

#include <array>

namespace zorvik {

/// The most columns a layout has: a comparison's eight. Every other layout has seven.
inline constexpr int gridColumnCount = 8;
inline constexpr int recordColumnCount = 7;

/// The row of the headings, above data row 0.
inline constexpr int headingRow = -1;

/// The grid's columns in the list layout.
enum class ListColumn : int { No, DriveLabel, FileName, SizeText, Folder, DateText, CrcText };
/// The grid's columns in the comparison layout.
enum class PairColumn : int { No, FileName1, Folder1, FileName2, Folder2, DateText, CrcText, Certainty };
/// The grid's columns showing a find in every list: the list, then the hit's fields.
enum class FoundColumn : int { List, DriveLabel, FileName, SizeText, Folder, DateText, CrcText };
/// The grid's columns showing copies across lists: the list, how sure the copy is, then the record's fields.
enum class CopyColumn : int { List, Certainty, FileName, SizeText, Folder, DateText, CrcText };
/// The grid's columns in the verification layout: the status where the list has its number.
enum class VerifyColumn : int { StatusText, DriveLabel, FileName, SizeText, Folder, DateText, CrcText };

constexpr int columnIndex(ListColumn c) { return static_cast<int>(c); }
constexpr int columnIndex(PairColumn c) { return static_cast<int>(c); }
constexpr int columnIndex(FoundColumn c) { return static_cast<int>(c); }
constexpr int columnIndex(CopyColumn c) { return static_cast<int>(c); }
constexpr int columnIndex(VerifyColumn c) { return static_cast<int>(c); }

/// How a cell's text sits in it; all of them vertically centred. General is
/// the grid's own: text that reads as a number to the right, other text left.
enum class CellAlignment : unsigned char { General, Left, Right };

/// The background of every second row a load or a comparison writes.
inline QColor stripeColour() { return QColor(0xDB, 0xF0, 0xE0); }

/// Headings, heading alignments and widths (twips) of the grid's columns, and how many it shows.
struct GridLayout {
    std::array<QString, gridColumnCount> headings;
    std::array<CellAlignment, gridColumnCount> headingAlignments;
    std::array<int, gridColumnCount> widths;
    int columns = recordColumnCount;
};

/// The layout of a loaded list.
const GridLayout &listLayout();
/// The layout of a comparison's pair rows.
const GridLayout &comparisonLayout();
/// The layout of a find's rows.
const GridLayout &foundLayout();
/// The layout of the copies across lists.
const GridLayout &copiesLayout();
/// The layout of a verification: each row's status, then the list's six fields.
const GridLayout &verifyLayout();

/// What the window's resize rule gives for an outer size in twips.
struct ResizeGeometry {
    int gridWidth = 0;
    int gridHeight = 0;
    int frameWidth = 0;
    int fileNameColumnWidth = 0; ///< column 2
    int folderColumnWidth = 0;   ///< column 4
};

/// The resize rule: the grid and the button bar follow the window, and
/// columns 2 and 4 take two thirds and one third of the width beyond the
/// designed 12015 twips. Sizes below zero are held at zero, so a minimised or
/// tiny window keeps running and lays itself out again once it is larger.
ResizeGeometry resizeGeometry(float outerWidthTwips, float outerHeightTwips);

} // namespace zorvik
