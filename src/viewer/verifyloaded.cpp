/*
 * Checks the loaded list against the files on disk and shows the result in the grid.
 * VerifyLoadedList settles which folder to look in, has verifyList do the work on the runner, and
 * fills the grid only from a run that ended as Done. Row labels, label texts and label backgrounds
 * are tied together by verifyrows::labelIndex: verifyGridRows stores that index in each row,
 * statusBackgrounds places its colours by it, and verifyStatusText supplies the words.
 */
#include "viewer/verifyloaded.h"

#include "verify/verifytexts.h"
#include "viewer/searchalllists.h"
#include "viewer/viewertexts.h"

namespace zorvik {

namespace {

/// The list's common folder as the question names it: the root when the
/// folders share nothing but it.
QString shownCommonFolder(const ListFolders &folders, const RecordStore &list)
{
    if (!folders.common.isEmpty())
        return folders.common;
    // Reads record 0 unchecked, so the list must not be empty; VerifyLoadedList returns earlier
    // when the count is 0. With no common folder, a first record in "/a" gives "/", while a folder
    // without a leading slash gives an empty text.
    const std::string_view first = list.field(0, ListField::Folder);
    return !first.empty() && first.front() == '/' ? QStringLiteral("/") : QString();
}

/// Statuses that differ stand out in their cell; unchanged ones, and those
/// matched by their texts, keep the row's look.
std::vector<QColor> statusBackgrounds()
{
    // Entries start as default, invalid QColors; the labels of Unchanged and TextsMatch are not
    // assigned below and stay that way.
    std::vector<QColor> colours(verifyrows::labelCount);
    // The changes value is a set of three flags (size, date, CRC), so 1 to 7 covers every
    // combination with at least one of them set.
    for (std::uint8_t changes = 1; changes < 8; ++changes)
        colours[verifyrows::labelIndex({VerifyStatus::Changed, changes})] = QColor(0xFF, 0xE0, 0xB0);
    colours[verifyrows::labelIndex({VerifyStatus::Missing})] = QColor(0xF8, 0xC8, 0xC8);
    colours[verifyrows::labelIndex({VerifyStatus::New})] = QColor(0xC8, 0xDC, 0xF8);
    colours[verifyrows::labelIndex({VerifyStatus::Unreadable})] = QColor(0xD8, 0xD8, 0xD8);
    // Damage is no edit: it stands out from a change and from a missing file.
    colours[verifyrows::labelIndex({VerifyStatus::Damaged})] = QColor(0xE8, 0x60, 0xE8);
    colours[verifyrows::labelIndex({VerifyStatus::Moved})] = QColor(0xC8, 0xF0, 0xC8);
    return colours;
}

} // namespace

std::vector<GridRow> verifyGridRows(const VerifyResult &result)
{
    std::vector<GridRow> rows(result.entries.size());
    // Row i points at record i of the records built by shownRecords, not at a record number of the
    // loaded list, since an entry can be a new file that the list lacks.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = {std::uint32_t(i), verifyrows::labelIndex(result.entries[i]), std::uint32_t(i + 1)};
    return rows;
}

// Handed to verifyrows::labels to word the labels. The changes argument matters only for Changed,
// where the field names are taken from the layout's own headings, so the status uses the same
// words as the columns. Size and CRC flags together name those two headings, in that order.
QString verifyStatusText(VerifyStatus status, std::uint8_t changes)
{
    switch (status) {
    case VerifyStatus::Unchanged:
        return viewertexts::verifyUnchanged();
    case VerifyStatus::Changed: {
        const GridLayout &layout = verifyLayout();
        QStringList fields;
        if (changes & SizeChanged)
            fields << layout.headings[std::size_t(columnIndex(VerifyColumn::SizeText))];
        if (changes & DateChanged)
            fields << layout.headings[std::size_t(columnIndex(VerifyColumn::DateText))];
        if (changes & CrcChanged)
            fields << layout.headings[std::size_t(columnIndex(VerifyColumn::CrcText))];
        return viewertexts::verifyChanged(fields);
    }
    case VerifyStatus::Missing:
        return viewertexts::verifyMissing();
    case VerifyStatus::New:
        return viewertexts::verifyNew();
    case VerifyStatus::Unreadable:
        return viewertexts::verifyUnreadable();
    case VerifyStatus::Damaged:
        return viewertexts::verifyDamaged();
    case VerifyStatus::Moved:
        return viewertexts::verifyMoved();
    case VerifyStatus::TextsMatch:
        return viewertexts::verifyTextsMatch();
    }
    return {};
}

QString verifyCountText(const VerifyResult &result)
{
    const VerifyCounts &n = result.counts;
    // Each part after the row count brings its own leading separator, so the parts are joined here
    // without one.
    QString text = countText(qsizetype(result.entries.size()))
                   + viewertexts::verifyCounts(n.unchanged, n.changed, n.missing, n.added, n.unreadable)
                   + viewertexts::verifyFactsCounts(n.textsMatch, n.damaged, n.moved);
    if (n.leftOut > 0)
        text += viewertexts::verifyLeftOut(n.leftOut);
    return text;
}

bool VerifyLoadedList(ViewerContext &c)
{
    // Holds its own share of the store, so the list stays alive through the run even if the state
    // is given another one meanwhile.
    const std::shared_ptr<const RecordStore> list = c.state.List1;
    if (list->count() == 0) {
        c.dialogs.message(viewertexts::verifyNoList(), verifytexts::verifyTitle());
        return false;
    }
    const ListFolders folders = listFoldersOf(*list);
    const QString common = shownCommonFolder(folders, *list);
    QString root;
    // Only No leads to the folder dialog; otherwise root stays empty, which means the list's own
    // folders. An empty choice therefore has to return, or a cancelled dialog would go on as if
    // the answer had been Yes.
    if (c.dialogs.message(viewertexts::verifyInPlaceQuestion(common), verifytexts::verifyTitle(),
                          MessageButtons::YesNo)
        == MessageAnswer::No) {
        root = trimSpaces(c.dialogs.existingFolder(viewertexts::verifyFolderCaption(common)));
        if (root.isEmpty())
            return false;
    }

    const VerifyResult result = c.runner.run(verifytexts::verifyTitle(), [&](Progress &progress) {
        return verifyList(*list, root, c.services, progress, c.state.List1Path);
    });
    // Must come before the first change to the grid, so that a stopped run leaves the earlier rows
    // standing.
    if (result.end != WorkEnd::Done)
        return false;

    c.grid.setCurrentCell(headingRow, c.grid.currentColumn());
    c.grid.setLayout(verifyLayout());
    RowWriting writing
        = RowWriting::verifyRows(verifyrows::shownRecords(*list, result), verifyrows::labels(verifyStatusText));
    // Set before the writing is moved into writeRows, as it cannot be relied on afterwards.
    writing.style.labelBackgrounds = statusBackgrounds();
    c.grid.writeRows(std::move(writing), verifyGridRows(result));
    c.grid.setCurrentCell(0, columnIndex(VerifyColumn::DriveLabel));
    c.surface.setFirstVisibleRow(0);
    c.surface.setCountText(verifyCountText(result));
    // Each file or folder that could not be looked at, with the system's reason.
    QStringList notRead;
    // Reasons are gathered into one message, shown only after the grid is filled, so the results
    // are already in place when it appears.
    for (const VerifyEntry &entry : result.entries)
        if (entry.status == VerifyStatus::Unreadable)
            notRead << result.found[entry.found].reason;
    if (!notRead.isEmpty())
        c.dialogs.message(viewertexts::verifyNotRead(namesOfUnread(notRead)), common_text::errorTitle());
    // A facts file that no longer belongs to the list: the texts were used instead.
    if (result.facts == FactsState::Ignored)
        c.dialogs.message(result.factsMessage, verifytexts::verifyTitle());
    return true;
}

} // namespace zorvik
