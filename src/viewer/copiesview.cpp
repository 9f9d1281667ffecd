/*
 * Turns the copies found across a folder of lists into grid rows and shows them. ShowCopies() asks
 * for the folder, runs findCopies() on the runner and looks at how it ended; copiesRowsOf() then
 * flattens groups and copied folders into rows. FoundByMark gives each pair of list and mark one
 * found list, whose index the rows carry. The grid is touched only after a cancel and a failure
 * have been ruled out, so the rows shown before survive both.
 */
#include "viewer/copiesview.h"

#include "viewer/listreading.h"
#include "viewer/searchalllists.h"
#include "viewer/viewertexts.h"

#include <QFileInfo>

#include <map>
#include <numeric>

namespace zorvik {

namespace {

/// The found lists of the view: one for each list and mark its rows carry,
/// each seeing the whole store of its list, so no record is copied.
class FoundByMark {
public:
    // The result is held by reference and must outlive this object.
    explicit FoundByMark(const CopiesResult &result) : m_result(result) {}

    // Gives the index of the found list for this list and mark, adding it on first use. One list
    // under two marks takes two entries, so its sure and its unconfirmed copies can carry
    // different labels.
    std::uint32_t of(std::uint32_t list, const QString &mark, std::uint32_t record)
    {
        const std::string text = mark.toStdString();
        // The next free index is offered before it is known whether the key is new. When the key
        // exists, try_emplace() leaves its value alone, so `at->second` is right in both cases.
        auto [at, added] = m_index.try_emplace({list, text}, std::uint32_t(m_lists->size()));
        if (added) {
            const CopiesList &from = m_result.lists[list];
            // Lists and labels grow together, which keeps them parallel: one index serves both.
            m_lists->push_back({from.path, QFileInfo(from.path).fileName().toStdString(), from.store, {}});
            m_labels->push_back(text);
        }
        std::vector<std::uint32_t> &records = (*m_lists)[at->second].records;
        // The record's index in the store is its index in the list.
        if (records.size() <= record) {
            // Only the new tail is filled: with 3 entries and record 5 the vector grows to 6, and
            // positions 3, 4 and 5 receive 3, 4 and 5.
            const std::size_t had = records.size();
            records.resize(std::size_t(record) + 1);
            std::iota(records.begin() + std::ptrdiff_t(had), records.end(), std::uint32_t(had));
        }
        return at->second;
    }
    std::shared_ptr<const FoundLists> lists() const { return m_lists; }
    std::shared_ptr<const std::vector<std::string>> labels() const { return m_labels; }

private:
    const CopiesResult &m_result;
    std::map<std::pair<std::uint32_t, std::string>, std::uint32_t> m_index;
    std::shared_ptr<FoundLists> m_lists = std::make_shared<FoundLists>();
    std::shared_ptr<std::vector<std::string>> m_labels = std::make_shared<std::vector<std::string>>();
};

} // namespace

CopiesRows copiesRowsOf(const CopiesResult &result)
{
    CopiesRows shown;
    FoundByMark found(result);
    const QString byHash = viewertexts::sameByHash();
    const QString unconfirmed = viewertexts::unconfirmedCopy();
    std::uint32_t number = 0;
    for (const CopyGroup &group : result.groups) {
        const auto members = result.membersOf(group);
        // Members inside copied folders are left to the folder rows further down. A group of three
        // with two members there has one left, so it gets neither rows nor a number.
        if (result.copiesOutsideFolders(group) < 2)
            continue;
        ++number;
        ++shown.groups;
        for (const CopyMember &m : members) {
            if (m.inCopiedFolder)
                continue;
            const bool sure = m.certainty == CopyCertainty::ByHash;
            shown.rows.push_back({m.record, found.of(m.list, sure ? byHash : unconfirmed, m.record), number});
            ++shown.copies;
            shown.copiesByHash += sure ? 1 : 0;
        }
    }
    for (const CopiedFolder &f : result.folders) {
        // Folders count on from the last group: after two groups, both rows of the first folder
        // carry 3.
        ++number;
        ++shown.folders;
        // The mark is made from the file count, so copied folders on the same list can fall into
        // different found lists.
        shown.rows.push_back({f.record, found.of(f.list, viewertexts::copiedFolderMark(f.files), f.record), number});
        shown.rows.push_back(
            {f.ofRecord, found.of(f.ofList, viewertexts::originalFolderMark(), f.ofRecord), number});
    }
    shown.lists = found.lists();
    shown.labels = found.labels();
    return shown;
}

bool ShowCopies(ViewerContext &c)
{
    const QString folder = c.dialogs.existingFolder(viewertexts::chooseCopiesFolder());
    if (folder.isEmpty())
        return false;
    c.surface.placeProgressBar();
    CopiesResult result = c.runner.run(viewertexts::copiesTitle(), [&](Progress &progress) {
        SurfaceProgress forward(progress, c.surface);
        return findCopies(folder, forward);
    });
    // Hidden before the outcome is looked at, so a cancel or a failure leaves no bar behind.
    c.surface.hideProgressBar();
    if (result.end == WorkEnd::Cancelled)
        return false;
    if (result.end == WorkEnd::Failed) {
        c.dialogs.message(viewertexts::folderUnreadable(result.failure ? result.failure->reason : folder),
                          common_text::errorTitle());
        return false;
    }
    QStringList unread;
    QStringList factsNotUsed;
    // A list that failed does not stop the view: its name is gathered here and reported once the
    // rows are up.
    for (const CopiesList &list : result.lists) {
        if (list.failure)
            unread << QFileInfo(list.path).fileName();
        if (list.facts == FactsState::Ignored)
            factsNotUsed << list.factsMessage;
    }
    CopiesRows shown = copiesRowsOf(result);
    c.grid.clear();
    c.grid.setLayout(copiesLayout());
    if (!shown.rows.empty()) {
        // The rows are moved away here, so the count text below relies on the totals kept beside
        // them.
        c.grid.writeRows(RowWriting::copyRows(shown.lists, shown.labels), std::move(shown.rows));
        c.grid.setCurrentCell(0, columnIndex(CopyColumn::FileName));
        c.surface.setFirstVisibleRow(0);
    }
    c.surface.setCountText(viewertexts::copiesCounts(shown.groups, shown.copies, shown.copiesByHash, shown.folders));
    if (!unread.isEmpty())
        c.dialogs.message(viewertexts::listsNotReadWhole(namesOfUnread(unread)), common_text::errorTitle());
    if (!factsNotUsed.isEmpty())
        c.dialogs.message(namesOfUnread(factsNotUsed), common_text::programName());
    // True also when no copies were found, since the grid was cleared and its layout changed.
    return true;
}

} // namespace zorvik
