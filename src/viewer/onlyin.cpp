#include "viewer/onlyin.h"

#include "viewer/pairing.h"

namespace zorvik {

std::vector<GridRow> recordsWithoutPartner(const RecordStore &from, const RecordStore &other)
{
    const PairingIndex index(other);
    std::vector<GridRow> rows;
    for (std::size_t i = 0; i < from.count(); ++i)
        if (const RecordKey key = keyOf(from, i); index.matches(key.crc, key.size).empty())
            rows.push_back({std::uint32_t(i), GridRow::blank, std::uint32_t(rows.size() + 1)});
    return rows;
}

void ShowOnlyIn(ViewerContext &c, OnlyIn side)
{
    const std::shared_ptr<const RecordStore> &shown = side == OnlyIn::Base ? c.state.List1 : c.state.List2;
    const std::shared_ptr<const RecordStore> &other = side == OnlyIn::Base ? c.state.List2 : c.state.List1;
    std::vector<GridRow> rows = recordsWithoutPartner(*shown, *other);
    const std::size_t count = rows.size();
    c.grid.clear();
    c.grid.setLayout(listLayout());
    if (count > 0) {
        c.grid.writeRows(RowWriting::listRows(shown, false), std::move(rows));
        c.grid.setCurrentCell(0, columnIndex(ListColumn::DriveLabel));
        c.surface.setFirstVisibleRow(0);
    }
    c.state.PairCount = 0;
    c.surface.setCountText(countText(qsizetype(count)));
}

} // namespace zorvik
