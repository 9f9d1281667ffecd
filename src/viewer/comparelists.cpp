#include "viewer/comparelists.h"

#include "viewer/listreading.h"
#include "viewer/viewertexts.h"

namespace zorvik {

namespace {

/// Asks for one of the two lists; empty when the user cancelled.
QString askForList(ViewerContext &c, const QString &prompt)
{
    c.dialogs.message(prompt, viewertexts::loadingTitle());
    return trimSpaces(c.dialogs.openFileName(listFileDialogRequest()));
}

/// Reads one of the two lists into `into`; false, after any message, when it was not read whole.
bool readInto(ViewerContext &c, const QString &path, std::shared_ptr<const RecordStore> &into)
{
    into = RecordStore::empty();
    ListReadOutcome read = readListShown(c, path);
    // The records read whole stay, also when the list broke off.
    into = std::move(read.store);
    if (read.end == WorkEnd::Done)
        return true;
    if (read.failure && read.failure->is(FailureNumber::InputPastEnd))
        c.dialogs.message(brokenListMessage(), brokenListTitle());
    else if (read.layout)
        c.dialogs.message(viewertexts::otherLayoutList(*read.layout), viewertexts::errorTitle());
    return false;
}

} // namespace

std::vector<GridRow> pairGridRows(std::span<const ListPair> pairs)
{
    std::vector<GridRow> rows(pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k)
        rows[k] = {pairs[k].base, pairs[k].compared, std::uint32_t(k + 1)};
    return rows;
}

bool CompareLists(ViewerContext &c)
{
    c.state.PairCount = 0;
    c.grid.setCurrentCell(headingRow, c.grid.currentColumn());
    c.grid.setLayout(comparisonLayout());

    const QString basePath = askForList(c, viewertexts::chooseBaseList());
    if (basePath.isEmpty())
        return false;
    c.state.BaseListPath.clear();
    if (!readInto(c, basePath, c.state.List1))
        return false;
    c.state.BaseListPath = basePath;
    c.state.List1Path = basePath;

    const QString comparedPath = askForList(c, viewertexts::chooseComparedList());
    if (comparedPath.isEmpty())
        return false;
    if (!readInto(c, comparedPath, c.state.List2))
        return false;

    const Pairing pairing = findPairs(*c.state.List1, *c.state.List2);
    if (pairing.tooMany) {
        c.dialogs.message(viewertexts::tooManyPairs(maxPairRows), viewertexts::errorTitle());
        return false;
    }
    const std::size_t count = pairing.pairs.size();
    if (count > 0) {
        c.grid.writeRows(RowWriting::pairRows(c.state.List1, c.state.List2), pairGridRows(pairing.pairs));
        c.grid.setCurrentCell(int(count) - 1, columnIndex(PairColumn::CrcText));
    }
    c.state.PairCount = qsizetype(count);
    return true;
}

} // namespace zorvik
