/*
 * Fills the grid with the records of one compared list that have no partner in the other, and
 * resets the pair count to match.
 */
#include "viewer/onlyin.h"

#include "compare/onlyin.h"

namespace zorvik {

void ShowOnlyIn(ViewerContext &c, OnlyIn side)
{
    const std::shared_ptr<const RecordStore> &shown = side == OnlyIn::Base ? c.state.List1 : c.state.List2;
    const std::shared_ptr<const RecordStore> &other = side == OnlyIn::Base ? c.state.List2 : c.state.List1;
    // The results are record numbers within the first list, so the rows below must be written from
    // that same store.
    const std::vector<std::uint32_t> records = recordsWithoutPartner(*shown, *other);
    const std::size_t count = records.size();
    c.grid.clear();
    c.grid.setLayout(listLayout());
    if (count > 0) {
        c.grid.writeRows(RowWriting::listRows(shown, false), GridModel::recordRows(records));
        c.grid.setCurrentCell(0, columnIndex(ListColumn::DriveLabel));
        c.surface.setFirstVisibleRow(0);
    }
    c.state.PairCount = 0;
    c.surface.setCountText(countText(qsizetype(count)));
}

} // namespace zorvik
