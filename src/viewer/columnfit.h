#pragma once

#include "viewer/gridlayout.h"

#include <QString>

#include <array>
#include <functional>

namespace zorvik {

class GridModel;

/// Which of the grid's layouts the headings show; None while the grid is cleared.
enum class GridKind : int { List, Pairs, Found, Verify, None };
inline constexpr int gridKindCount = 4;

/// The kind whose headings the grid shows now.
GridKind gridKindOf(const GridModel &grid);

/// What one column asks for when the grid is fitted to what it shows.
struct ColumnNeed {
    int content = 0;       ///< pixels its widest shown cell or its heading needs
    int least = 0;         ///< pixels it never goes below (its heading)
    bool flexible = false; ///< a name or folder column, narrowed first when room is short
    int kept = 0;          ///< a width the user dragged it to; 0 when none
};
using ColumnNeeds = std::array<ColumnNeed, gridColumnCount>;
using ColumnWidths = std::array<int, gridColumnCount>;

/// The columns that hold names and folders, which give way when the grid is narrower than its content.
std::array<bool, gridColumnCount> flexibleColumns(GridKind kind);

/// The widths for a grid `available` pixels wide. Every column takes what its
/// content needs and a user's width stays as dragged; when that is more than
/// the room, the flexible columns give way in proportion to what they have
/// above their least, so short columns (dates, sizes, CRCs) stay whole on
/// screen; what room is left goes to the last column, which reaches the edge.
/// Only the first `columns` columns are shown (the layout's count); the rest get no width.
ColumnWidths fitColumnWidths(const ColumnNeeds &needs, int available, int columns = recordColumnCount);

/// The widest text of each column over data rows [firstRow, firstRow + count)
/// and the headings, as `textWidth` measures texts. Only those rows are read,
/// however many the grid has.
ColumnWidths widestTexts(const GridModel &grid, int firstRow, int count,
                         const std::function<int(const QString &)> &cellWidth,
                         const std::function<int(const QString &)> &headingWidth);

} // namespace zorvik
