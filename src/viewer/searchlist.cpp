#include "viewer/searchlist.h"

#include <cstring>

namespace zorvik {

namespace {

void addHit(std::vector<GridRow> &hits, std::size_t record)
{
    hits.push_back({std::uint32_t(record), GridRow::blank, std::uint32_t(hits.size() + 1)});
}

/// One pass of memmem over the whole text: each occurrence is matched to
/// the record whose text holds it, and counts when it lies inside that
/// record's FileName; the search goes on from the next record, so the other
/// fields cost no more than the bytes they hold.
void findInTextOrder(const RecordStore &store, std::string_view needle, std::vector<GridRow> &hits)
{
    const std::string_view text = store.allText();
    const std::size_t n = store.count();
    std::size_t record = 0;
    std::size_t at = n ? store.recordOffset(0) : text.size();
    while (record < n && at < text.size()) {
        const void *found = ::memmem(text.data() + at, text.size() - at, needle.data(), needle.size());
        if (!found)
            return;
        const std::size_t match = std::size_t(static_cast<const char *>(found) - text.data());
        // The last record starting at or before the match.
        std::size_t low = record, high = n;
        while (high - low > 1) {
            const std::size_t mid = low + (high - low) / 2;
            (store.recordOffset(mid) <= match ? low : high) = mid;
        }
        record = low;
        const std::string_view name = store.field(record, ListField::FileName);
        const std::size_t nameStart = std::size_t(name.data() - text.data());
        if (match < nameStart) {
            at = nameStart;
        } else if (match + needle.size() <= nameStart + name.size()) {
            addHit(hits, record);
            if (++record < n)
                at = store.recordOffset(record);
        } else if (match < nameStart + name.size()) {
            at = match + 1; // runs past the name's end; a later start may still fit
        } else if (++record < n) {
            at = store.recordOffset(record);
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
    const QString text = c.dialogs.inputText(QStringLiteral("検索文字列を入力してください"), programName());
    c.grid.clear();
    c.grid.setHeadings(listLayout());
    std::vector<GridRow> hits = findFileNames(*c.state.List1, text);
    const std::size_t count = hits.size();
    if (count > 0) {
        c.grid.writeRows(RowWriting::listRows(c.state.List1, false), std::move(hits));
        c.grid.setCurrentCell(int(count), gridColumnCount - 1);
    }
    c.surface.setCountText(countText(qsizetype(count)));
    return true;
}

} // namespace zorvik
