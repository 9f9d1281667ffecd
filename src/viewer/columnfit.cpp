/*
 * Works out which layout a grid shows and how wide its columns should be. The widths come from
 * measured texts: widestTexts measures a range of rows and the headings, and fitColumnWidths turns
 * each column's needs into pixels, shrinking flexible columns or widening the last one. Nothing is
 * kept between calls, and the grid is only read.
 */
#include "viewer/columnfit.h"

#include "viewer/gridmodel.h"

#include <algorithm>

namespace zorvik {

GridKind gridKindOf(const GridModel &grid)
{
    // The order must match the GridKind enumerators, since the index of the matching layout is
    // cast to the kind.
    const GridLayout *layouts[gridKindCount] = {&listLayout(), &comparisonLayout(), &foundLayout(), &verifyLayout()};
    for (int k = 0; k < gridKindCount; ++k) {
        bool same = true;
        for (int c = 0; c < gridColumnCount && same; ++c)
            same = grid.text(headingRow, c) == layouts[k]->headings[std::size_t(c)];
        if (same)
            return GridKind(k);
    }
    return GridKind::None;
}

std::array<bool, gridColumnCount> flexibleColumns(GridKind kind)
{
    switch (kind) {
    case GridKind::Pairs:
        return {false, true, true, true, true, false, false};
    case GridKind::Found:
        return {true, false, true, false, true, false, false};
    case GridKind::List:
    case GridKind::Verify:
    case GridKind::None:
        break;
    }
    return {false, false, true, false, true, false, false};
}

ColumnWidths fitColumnWidths(const ColumnNeeds &needs, int available, int columns)
{
    ColumnWidths widths{};
    // At least one column is shown, so shown - 1 below is a valid index.
    const std::size_t shown = std::size_t(std::clamp(columns, 1, gridColumnCount));
    long total = 0;
    for (std::size_t c = 0; c < shown; ++c) {
        const ColumnNeed &n = needs[c];
        // A dragged width wins even when it is below the column's least.
        widths[c] = n.kept > 0 ? n.kept : std::max(n.content, n.least);
        total += widths[c];
    }
    if (total > available) {
        long slack = 0;
        for (std::size_t c = 0; c < shown; ++c)
            if (needs[c].flexible && needs[c].kept == 0)
                slack += widths[c] - needs[c].least;
        // Capped at the slack so that no column falls below its least; when the slack is too
        // small, the widths still add up to more than the room.
        const long excess = std::min<long>(total - available, slack);
        if (slack > 0) {
            long given = 0;
            int lastFlexible = -1;
            for (std::size_t c = 0; c < shown; ++c) {
                if (!needs[c].flexible || needs[c].kept > 0)
                    continue;
                // Division rounds down: widths 300 and 200, both with least 100, and an excess of
                // 100 give shares of 66 and 33. The loop below takes the remaining pixel from the
                // second column, ending at 234 and 166.
                const long share = excess * (widths[c] - needs[c].least) / slack;
                widths[c] -= int(share);
                given += share;
                lastFlexible = int(c);
            }
            // What the rounding left goes from the last flexible column that still has it.
            for (int c = lastFlexible; c >= 0 && given < excess; --c) {
                const std::size_t i = std::size_t(c);
                if (!needs[i].flexible || needs[i].kept > 0)
                    continue;
                const long more = std::min<long>(excess - given, widths[i] - needs[i].least);
                widths[i] -= int(more);
                given += more;
            }
        }
    } else if (needs[shown - 1].kept == 0) {
        // A last column with a dragged width is left alone, so the columns may then end short of
        // the edge.
        widths[shown - 1] += int(available - total);
    }
    return widths;
}

ColumnWidths widestTexts(const GridModel &grid, int firstRow, int count,
                         const std::function<int(const QString &)> &cellWidth,
                         const std::function<int(const QString &)> &headingWidth)
{
    ColumnWidths widest{};
    const int first = std::max(firstRow, 0);
    // A range outside the grid is cut to its rows; if none remain, the headings alone set the
    // widths.
    const int end = std::min(grid.rows(), first + std::max(count, 0));
    for (int c = 0; c < gridColumnCount; ++c) {
        int w = headingWidth(grid.text(headingRow, c));
        for (int r = first; r < end; ++r)
            w = std::max(w, cellWidth(grid.text(r, c)));
        widest[std::size_t(c)] = w;
    }
    return widest;
}

} // namespace zorvik
