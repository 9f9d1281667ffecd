/*
 * Searches the lists of a chosen folder for a text, shows the found records in the grid, and opens
 * the list behind a found row. SearchAllLists asks its questions first, has the runner do the
 * reading, and touches the grid only when that was neither cancelled nor failed. The hits are
 * moved into a shared object that is handed to the grid together with the rows, and OpenFoundList
 * gets a row's path and record back through the grid.
 */
#include "viewer/searchalllists.h"

#include "viewer/listreading.h"
#include "viewer/loadlist.h"
#include "viewer/viewertexts.h"

#include <QFileInfo>

namespace zorvik {

namespace {

/// A message names so many lists (or files) at most, then how many more there are.
constexpr qsizetype namedListsShown = 20;

} // namespace

QString namesOfUnread(const QStringList &names)
{
    QStringList lines = names.mid(0, namedListsShown);
    // With 23 names, twenty are listed and the last line counts 3 more; with exactly twenty that
    // line is left out.
    if (names.size() > namedListsShown)
        lines << viewertexts::moreLists(names.size() - namedListsShown);
    return lines.join(QLatin1Char('\r'));
}

std::shared_ptr<const FoundLists> foundListsOf(FindResult &&result)
{
    auto lists = std::make_shared<FoundLists>();
    for (ListHits &list : result.lists) {
        if (list.records.empty())
            continue;
        // The hits and records are moved out, so the caller must have taken what it needs from the
        // result before.
        lists->push_back(
            {list.path, QFileInfo(list.path).fileName().toStdString(), std::move(list.hits), std::move(list.records)});
    }
    return lists;
}

bool SearchAllLists(ViewerContext &c)
{
    const QString folder = c.dialogs.existingFolder(viewertexts::chooseFindFolder());
    if (folder.isEmpty())
        return false;
    // A cancel reads as an empty text: it must not start reading every list of the folder.
    const QString text = c.dialogs.inputText(viewertexts::searchPrompt(), common_text::programName());
    if (text.isEmpty())
        return false;
    const SearchMatcher matcher(text, c.state.searchOptions);

    c.surface.placeProgressBar();
    FindResult found = c.runner.run(viewertexts::findingTitle(), [&](Progress &progress) {
        SurfaceProgress forward(progress, c.surface);
        return findInLists(folder, matcher, forward);
    });
    c.surface.hideProgressBar();
    if (found.end == WorkEnd::Cancelled)
        return false;
    if (found.end == WorkEnd::Failed) {
        c.dialogs.message(viewertexts::folderUnreadable(found.failure ? found.failure->reason : folder),
                          common_text::errorTitle());
        return false;
    }

    // Gathered before foundListsOf empties the result, and from the result itself: a list that
    // failed without a single record is dropped there and would go unnamed.
    QStringList unread;
    for (const ListHits &list : found.lists)
        if (list.failure)
            unread << QFileInfo(list.path).fileName();
    const std::shared_ptr<const FoundLists> lists = foundListsOf(std::move(found));
    std::vector<GridRow> rows = GridModel::foundRows(*lists);
    // Counted now, because the rows are moved away below.
    const std::size_t count = rows.size();
    c.grid.clear();
    c.grid.setLayout(foundLayout());
    if (count > 0) {
        c.grid.writeRows(RowWriting::foundRows(lists), std::move(rows));
        c.grid.setCurrentCell(0, columnIndex(FoundColumn::FileName));
        c.surface.setFirstVisibleRow(0);
    }
    c.surface.setCountText(countText(qsizetype(count)));
    if (!unread.isEmpty())
        c.dialogs.message(viewertexts::listsNotReadWhole(namesOfUnread(unread)), common_text::errorTitle());
    return true;
}

bool OpenFoundList(ViewerContext &c, int row)
{
    const std::optional<FoundHit> hit = c.grid.foundHit(row);
    if (!hit)
        return false;
    // The path comes from the hit taken above, since loading replaces the rows it was read from.
    const bool replaced = loadListFile(c, hit->path);
    // The list may have changed since the find: the record is looked for only where it can still be.
    if (replaced && hit->record < c.state.List1->count() && int(hit->record) < c.grid.rows()) {
        c.grid.setCurrentCell(int(hit->record), columnIndex(ListColumn::FileName));
        c.surface.setFirstVisibleRow(int(hit->record));
    }
    return replaced;
}

} // namespace zorvik
