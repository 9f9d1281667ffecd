/*
 * Supplies the grid's column layouts and works out its size from the window's. Each layout is a
 * static built on the first call and returned by reference, so later calls give the same object
 * with the texts of that first call. The resize calculation keeps no state and widens just two
 * columns, starting from the list layout's widths.
 */
#include "viewer/gridlayout.h"

#include "compare/comparetexts.h"
#include "viewer/viewertexts.h"

#include <algorithm>
#include <cmath>

namespace zorvik {

namespace {

/// Headings of fewer columns than the grid may have, the rest empty.
template <std::size_t N>
std::array<QString, gridColumnCount> headingsOf(const std::array<QString, N> &given)
{
    // A longer array would make the copy below write past the end of the result.
    static_assert(N <= std::size_t(gridColumnCount));
    std::array<QString, gridColumnCount> all;
    std::copy(given.begin(), given.end(), all.begin());
    return all;
}

} // namespace

const GridLayout &listLayout()
{
    using A = CellAlignment;
    // The seven-entry lists leave the eighth alignment at General and the eighth width at 0;
    // columns keeps its default of 7.
    static const GridLayout layout{
        headingsOf(viewertexts::recordHeadings(QStringLiteral("No"))),
        {A::Right, A::Left, A::Left, A::Right, A::Left, A::Left, A::Left},
        {450, 1800, 5200, 800, 2800, 1200, 800}};
    return layout;
}

const GridLayout &comparisonLayout()
{
    using A = CellAlignment;
    static const GridLayout layout{
        headingsOf(comparetexts::pairHeadings()),
        {A::Right, A::Left, A::Left, A::Left, A::Left, A::Left, A::Left, A::Left},
        {450, 2300, 1800, 2300, 1800, 1000, 700, 1600},
        gridColumnCount};
    return layout;
}

const GridLayout &foundLayout()
{
    using A = CellAlignment;
    static const GridLayout layout{
        headingsOf(viewertexts::recordHeadings(viewertexts::listHeading())),
        {A::Left, A::Left, A::Left, A::Right, A::Left, A::Left, A::Left},
        {1800, 1500, 5200, 800, 2800, 1200, 800}};
    return layout;
}

const GridLayout &copiesLayout()
{
    using A = CellAlignment;
    // The certainty column is wide enough for a copied folder's mark.
    std::array<QString, gridColumnCount> headings = headingsOf(viewertexts::recordHeadings(viewertexts::listHeading()));
    // Column 1's heading is replaced before the static layout copies the array.
    headings[std::size_t(columnIndex(CopyColumn::Certainty))] = viewertexts::certaintyHeading();
    static const GridLayout layout{headings,
                                   {A::Left, A::Left, A::Left, A::Right, A::Left, A::Left, A::Left},
                                   {1500, 2700, 5200, 800, 2800, 1200, 800}};
    return layout;
}

// The widths add up to 11900 twips, within the designed 12015.
const GridLayout &verifyLayout()
{
    using A = CellAlignment;
    // A changed cell holds both texts, the list's and the disk's; the seven fit the designed grid.
    static const GridLayout layout{
        headingsOf(viewertexts::recordHeadings(viewertexts::statusHeading())),
        {A::Left, A::Left, A::Left, A::Right, A::Left, A::Left, A::Left},
        {1500, 1300, 2400, 1100, 2100, 2300, 1200}};
    return layout;
}

ResizeGeometry resizeGeometry(float outerWidthTwips, float outerHeightTwips)
{
    constexpr float designedGridWidth = 12015.0f;
    const float gridWidth = outerWidthTwips - 400.0f;
    const float gridHeight = outerHeightTwips - 1855.0f;
    ResizeGeometry g;
    // An outer width of 300 gives -100, held at 0.
    g.gridWidth = std::max(0, int(std::lround(gridWidth)));
    g.gridHeight = std::max(0, int(std::lround(gridHeight)));
    g.frameWidth = g.gridWidth;
    if (gridWidth > designedGridWidth) {
        // An outer width of 15415 makes the grid 15015, which is 3000 over the design: extra is
        // 1000, so column 2 gets 7200 and column 4 gets 3800.
        const float extra = (gridWidth - designedGridWidth) / 3.0f;
        g.fileNameColumnWidth = int(std::lround(5200.0f + 2.0f * extra));
        g.folderColumnWidth = int(std::lround(2800.0f + extra));
    } else {
        g.fileNameColumnWidth = 5200;
        g.folderColumnWidth = 2800;
    }
    return g;
}

} // namespace zorvik
