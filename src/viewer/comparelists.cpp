#include "viewer/comparelists.h"

#include "compare/comparetexts.h"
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
    ListRead read = readListShown(c, path);
    // The records read whole stay, also when the list broke off.
    into = std::move(read.store);
    if (read.end == WorkEnd::Done)
        return true;
    if (read.failure && read.failure->is(FailureNumber::InputPastEnd))
        c.dialogs.message(brokenListMessage(), common_text::errorTitle());
    else if (read.layout)
        c.dialogs.message(otherLayoutListMessage(*read.layout), common_text::errorTitle());
    return false;
}

/// The facts beside a list just read; one that is there but not used is said.
LoadedFacts factsBeside(ViewerContext &c, const QString &path, const RecordStore &list)
{
    LoadedFacts facts = loadFactsBeside(path, list.count());
    if (facts.state == FactsState::Ignored)
        c.dialogs.message(comparetexts::factsIgnored(facts.message), common_text::errorTitle());
    return facts;
}

/// Asks for both lists, reads them and pairs them; nothing, after any
/// message, when one was not chosen or not read whole or the pairs are too many.
std::optional<Pairing> readAndPair(ViewerContext &c)
{
    const QString basePath = askForList(c, viewertexts::chooseBaseList());
    if (basePath.isEmpty())
        return std::nullopt;
    c.state.BaseListPath.clear();
    if (!readInto(c, basePath, c.state.List1))
        return std::nullopt;
    c.state.BaseListPath = basePath;
    c.state.List1Path = basePath;
    const LoadedFacts baseFacts = factsBeside(c, basePath, *c.state.List1);

    const QString comparedPath = askForList(c, viewertexts::chooseComparedList());
    if (comparedPath.isEmpty())
        return std::nullopt;
    if (!readInto(c, comparedPath, c.state.List2))
        return std::nullopt;
    const LoadedFacts comparedFacts = factsBeside(c, comparedPath, *c.state.List2);

    Pairing pairing = findPairs(*c.state.List1, PairingIndex(*c.state.List2), maxPairRows, factsOf(baseFacts),
                                factsOf(comparedFacts));
    if (pairing.tooMany) {
        c.dialogs.message(comparetexts::tooManyPairs(maxPairRows), common_text::errorTitle());
        return std::nullopt;
    }
    return pairing;
}

/// Shows the pair rows in the comparison layout, the last one's CRC current.
void showPairs(ViewerContext &c, std::vector<ListPair> pairs)
{
    if (!pairs.empty()) {
        c.grid.writeRows(RowWriting::pairRows(c.state.List1, c.state.List2, certaintyLabels(), certaintiesOf(pairs)),
                         pairGridRows(pairs));
        c.grid.setCurrentCell(int(pairs.size()) - 1, columnIndex(PairColumn::CrcText));
        // The count is the pairs', not the list's shown before.
        c.surface.setCountText(countText(qsizetype(pairs.size())));
    }
    c.state.PairCount = qsizetype(pairs.size());
    c.surface.setCountText(pairCountText(pairs));
    c.state.Pairs = std::make_shared<const std::vector<ListPair>>(std::move(pairs));
}

} // namespace

std::shared_ptr<const std::vector<std::string>> certaintyLabels()
{
    static const auto labels = [] {
        auto all = std::make_shared<std::vector<std::string>>();
        for (std::size_t k = 0; k < pairCertaintyCount; ++k)
            all->push_back(comparetexts::certaintyText(PairCertainty(k)).toStdString());
        return all;
    }();
    return labels;
}

std::shared_ptr<const std::vector<std::uint8_t>> certaintiesOf(std::span<const ListPair> pairs)
{
    auto certainties = std::make_shared<std::vector<std::uint8_t>>(pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k)
        (*certainties)[k] = std::uint8_t(pairs[k].certainty);
    return certainties;
}

QString pairCountText(std::span<const ListPair> pairs)
{
    const PairCounts n = countPairs(pairs);
    return countText(qsizetype(pairs.size()))
           + viewertexts::pairCounts(n[PairCertainty::SameByHash], n[PairCertainty::SameOnDisk],
                                     n[PairCertainty::Unconfirmed], n[PairCertainty::DifferentOnDisk]);
}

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
    c.state.Pairs.reset();
    // The comparison layout shows while the lists are asked for, and stays after a cancel.
    c.grid.setCurrentCell(headingRow, c.grid.currentColumn());
    c.grid.setLayout(comparisonLayout());
    std::optional<Pairing> pairing = readAndPair(c);
    if (!pairing)
        return false;
    showPairs(c, std::move(pairing->pairs));
    return true;
}

} // namespace zorvik
