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
    // A cancelled box keeps the rows shown; an empty text confirmed lists every named record.
    const std::optional<QString> asked = c.dialogs.inputTextOrCancel(viewertexts::searchPrompt(), common_text::programName());
    if (!asked)
        return false;
    const QString &text = *asked;
    c.grid.clear();
    c.grid.setHeadings(listLayout());
    std::vector<GridRow> hits = findFileNames(*c.state.List1, text, c.state.searchOptions);
    const std::size_t count = hits.size();
    if (count > 0) {
        // The found rows keep the grid's General alignment but look like a load's: striped, as tall.
        RowWriting writing = RowWriting::listRows(c.state.List1, false);
        const RowStyle loaded = RowWriting::listRows(c.state.List1, true).style;
        writing.style.striped = loaded.striped;
        writing.style.rowHeightTwips = loaded.rowHeightTwips;
        c.grid.writeRows(std::move(writing), std::move(hits));
        c.grid.setCurrentCell(int(count) - 1, columnIndex(ListColumn::CrcText));
    }
    c.surface.setCountText(countText(qsizetype(count)));
    return true;
}

} // namespace zorvik
