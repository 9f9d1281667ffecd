#include "viewer/searchlist.h"

#include "viewer/viewertexts.h"

#include <cstring>

namespace zorvik {

namespace {

void addHit(std::vector<GridRow> &hits, std::size_t record)
{
    hits.push_back({std::uint32_t(record), GridRow::blank, std::uint32_t(hits.size() + 1)});
}

/// One pass of memmem over the whole text: each occurrence is matched to the
/// next FileName at or behind it, and the search goes on from the next name,
/// so the other fields cost no more than the bytes they hold.
void findInTextOrder(const RecordStore &store, std::string_view needle, std::vector<GridRow> &hits)
{
    const std::string_view text = store.allText();
    const std::size_t n = store.count();
    constexpr auto name = std::size_t(ListField::FileName);
    std::size_t record = 0;
    std::size_t at = n ? store.spans(0)[name].offset : text.size();
    while (record < n && at < text.size()) {
        const void *found = ::memmem(text.data() + at, text.size() - at, needle.data(), needle.size());
        if (!found)
            return;
        const std::size_t match = std::size_t(static_cast<const char *>(found) - text.data());
        const std::size_t matchEnd = match + needle.size();
        while (record < n && store.spans(record)[name].offset + store.spans(record)[name].length < matchEnd)
            ++record;
        if (record == n)
            return;
        const RecordStore::Span span = store.spans(record)[name];
        if (span.offset <= match) {
            addHit(hits, record);
            ++record;
            if (record < n)
                at = store.spans(record)[name].offset;
        } else {
            at = span.offset;
        }
    }
}

} // namespace

std::vector<GridRow> findFileNames(const RecordStore &store, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string_view needle(utf8.constData(), std::size_t(utf8.size()));
    std::vector<GridRow> hits;
    const std::size_t n = store.count();
    if (!needle.empty() && store.fileNamesInTextOrder()) {
        findInTextOrder(store, needle, hits);
        return hits;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view name = store.field(i, ListField::FileName);
        if (name.empty())
            continue;
        if (needle.empty() || ::memmem(name.data(), name.size(), needle.data(), needle.size()))
            addHit(hits, i);
    }
    return hits;
}

bool SearchList(ViewerContext &c)
{
    const QString text = c.dialogs.inputText(viewertexts::searchPrompt(), programName());
    c.grid.clear();
    c.grid.setHeadings(listLayout());
    std::vector<GridRow> hits = findFileNames(*c.state.List1, text);
    const std::size_t count = hits.size();
    if (count > 0) {
        c.grid.writeRows(RowWriting::listRows(c.state.List1, false), std::move(hits));
        c.grid.setCurrentCell(int(count) - 1, columnIndex(ListColumn::CrcText));
    }
    c.surface.setCountText(countText(qsizetype(count)));
    return true;
}

} // namespace zorvik
