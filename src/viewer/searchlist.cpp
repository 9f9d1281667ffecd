#include "viewer/searchlist.h"

#include "search/searchmatcher.h"
#include "viewer/viewertexts.h"

namespace zorvik {

std::vector<GridRow> findFileNames(const RecordStore &store, const QString &text, SearchOptions options)
{
    const std::vector<std::uint32_t> records = filterFileNames(store, SearchMatcher(text, options));
    std::vector<GridRow> hits(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        hits[i] = {records[i], GridRow::blank, std::uint32_t(i + 1)};
    return hits;
}

bool SearchList(ViewerContext &c)
{
    const QString text = c.dialogs.inputText(viewertexts::searchPrompt(), common_text::programName());
    c.grid.clear();
    c.grid.setHeadings(listLayout());
    std::vector<GridRow> hits = findFileNames(*c.state.List1, text, c.state.searchOptions);
    const std::size_t count = hits.size();
    if (count > 0) {
        c.grid.writeRows(RowWriting::listRows(c.state.List1, false), std::move(hits));
        c.grid.setCurrentCell(int(count) - 1, columnIndex(ListColumn::CrcText));
    }
    c.surface.setCountText(countText(qsizetype(count)));
    return true;
}

} // namespace zorvik
