/*
 * Renames the base files of a comparison's pair rows, and takes such renames back from an undo
 * file. The grid's rows are copied once into a ComparisonChoices, which plans them and plans again
 * after each tick or disk confirmation, so the run uses the plan as the preview left it. A disk
 * confirmation also updates the viewer's shared pairs, row labels and count text, and these stay
 * changed even when the preview is then cancelled. Both entry points report their counts through
 * renameRunMessage().
 */
#include "viewer/renamefromcomparison.h"

#include "compare/confirmpairs.h"
#include "verify/verifylist.h"
#include "viewer/comparelists.h"
#include "viewer/searchalllists.h"
#include "viewer/viewertexts.h"

#include <algorithm>

namespace zorvik {

QString renameRunMessage(const QString &completion, const RenameRun &run)
{
    // With 7 renames done and notDone() at 3, the text gains a second part made from 7 and 3.
    if (run.notDone() == 0)
        return completion;
    return completion + QLatin1Char('\r') + viewertexts::renamesLeft(run.done.size(), run.notDone());
}

namespace {

/// The comparison's rows while the preview is open: the names as the grid
/// shows them, each row's pair as the comparison (and any confirmation since) left it.
class ComparisonChoices final : public RenameChoices {
public:
    explicit ComparisonChoices(ViewerContext &c) : m_c(c)
    {
        // Only the rows the grid still has; a row beyond them has nothing to rename.
        const int count = int(std::min<qsizetype>(c.state.PairCount, c.grid.rows()));
        const std::vector<ListPair> *pairs = c.state.Pairs.get();
        m_rows.reserve(std::size_t(count));
        for (int r = 0; r < count; ++r) {
            m_rows.push_back({c.grid.text(r, columnIndex(PairColumn::Folder1)),
                              c.grid.text(r, columnIndex(PairColumn::FileName1)),
                              c.grid.text(r, columnIndex(PairColumn::FileName2))});
            // Row numbers count from 1 and pairs from 0, so a grid row numbered 3 belongs to pair
            // 2. Number 0, or one past the end, gives noPair.
            const std::uint32_t number = c.grid.rowNumber(r);
            const bool known = pairs && number > 0 && number <= pairs->size();
            m_pairOf.push_back(known ? number - 1 : noPair);
            // A row whose pair is not known any more vouches for nothing.
            m_content.push_back({known ? (*pairs)[number - 1].certainty : PairCertainty::Unconfirmed, false});
        }
        replan();
    }

    const RenamePlan &plan() const override { return m_plan; }
    void tick(std::size_t row, bool ticked) override
    {
        // Only an unconfirmed row can be ticked. A repeated tick returns early, which spares a new
        // plan over all the rows.
        if (row >= m_content.size() || !m_content[row].unconfirmed() || m_content[row].ticked == ticked)
            return;
        m_content[row].ticked = ticked;
        replan();
    }
    bool canConfirm() const override
    {
        // An unconfirmed row with noPair does not count, as it has no pair of records to check on
        // the disk.
        for (std::size_t r = 0; r < m_content.size(); ++r)
            if (m_content[r].unconfirmed() && m_pairOf[r] != noPair)
                return true;
        return false;
    }
    void confirmOnDisk() override;

private:
    static constexpr std::size_t noPair = std::size_t(-1);
    // Has to follow every change to m_content, or plan() would still return marks made from the
    // old choices.
    void replan() { m_plan = planRenames(m_rows, m_c.services, m_content); }

    ViewerContext &m_c;
    std::vector<PairRename> m_rows;
    // Runs parallel to m_rows and m_content: for each row its index in the shared pairs, or
    // noPair.
    std::vector<std::size_t> m_pairOf;
    std::vector<RowContent> m_content;
    RenamePlan m_plan;
};

// Checks a copy of the still unconfirmed pairs on the disk, then carries the results back by index
// to the full pair list, the rows here and the viewer, and plans again.
void ComparisonChoices::confirmOnDisk()
{
    if (!canConfirm() || !m_c.state.Pairs)
        return;
    // The base files are renamed where the list names them; the compared ones may lie elsewhere now.
    const RecordStore &compared = *m_c.state.List2;
    const ListFolders folders = listFoldersOf(compared);
    const QString common = folders.common.isEmpty() ? QStringLiteral("/") : folders.common;
    PairPlaces places;
    if (m_c.dialogs.message(viewertexts::confirmInPlaceQuestion(common), viewertexts::confirmTitle(),
                            MessageButtons::YesNo)
        == MessageAnswer::No) {
        const QString root = trimSpaces(m_c.dialogs.existingFolder(viewertexts::verifyFolderCaption(common)));
        // An empty answer leaves before anything has changed, so the pairs and the plan stay as
        // they were.
        if (root.isEmpty())
            return;
        // Captures copies, because `root` ends with this block while the function is called later,
        // during confirmPairs().
        places.compared = [folders, root](const QString &listed) -> std::optional<QString> {
            if (leavesRoot(listed, folders))
                return std::nullopt;
            return reRooted(listed, folders, root);
        };
    }
    // Only the pairs of the rows shown, each once.
    std::vector<ListPair> all = *m_c.state.Pairs;
    std::vector<ListPair> asked;
    // askedPair[a] is the index in `all` of asked[a]. Rows with pairs 4, 1 and 4, all unconfirmed,
    // give askedPair {4, 1}: `taken` drops the second 4.
    std::vector<std::size_t> askedPair;
    std::vector<bool> taken(all.size(), false);
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const std::size_t k = m_pairOf[r];
        if (k == noPair || taken[k] || all[k].certainty != PairCertainty::Unconfirmed)
            continue;
        taken[k] = true;
        asked.push_back(all[k]);
        askedPair.push_back(k);
    }
    const PairConfirmation confirmed = m_c.runner.run(viewertexts::confirmTitle(), [&](Progress &progress) {
        return confirmPairs(asked, *m_c.state.List1, compared, places, m_c.services, progress);
    });
    for (std::size_t a = 0; a < asked.size(); ++a)
        all[askedPair[a]].certainty = asked[a].certainty;
    // Goes over all rows, not just the asked ones, so rows that share a pair all receive its
    // result. The ticks are left alone.
    for (std::size_t r = 0; r < m_rows.size(); ++r)
        if (m_pairOf[r] != noPair)
            m_content[r].certainty = all[m_pairOf[r]].certainty;
    // The shared vector is const, so a new one replaces it, and whoever still holds the old
    // pointer keeps the old pairs. `all` is moved from here and must not be read below.
    auto shared = std::make_shared<const std::vector<ListPair>>(std::move(all));
    m_c.state.Pairs = shared;
    m_c.grid.setRowLabels(certaintiesOf(*shared));
    m_c.surface.setCountText(pairCountText(*shared));
    replan();
    if (!confirmed.unreachable.empty()) {
        QStringList reasons;
        for (const auto &[pair, reason] : confirmed.unreachable)
            reasons << reason;
        m_c.dialogs.message(viewertexts::pairsUnreachable(confirmed.unreachable.size(), namesOfUnread(reasons)),
                            viewertexts::confirmTitle());
    }
}

} // namespace

void RenameFromComparison(ViewerContext &c, RenamePreview &preview)
{
    ComparisonChoices choices(c);
    // A plan without rows skips the preview and goes straight to the warning.
    if (!choices.plan().rows.empty() && !preview.choose(choices, viewertexts::renamePreviewTitle()))
        return;
    // Refers to the plan inside `choices`, as the last tick or confirmation left it, so `choices`
    // has to outlive the run.
    const RenamePlan &plan = choices.plan();
    if (c.dialogs.message(viewertexts::renamePairsWarning(), viewertexts::renamePairsWarningTitle(),
                          MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    const RenameRun run = runRenamePlan(plan, c.services, c.state.BaseListPath);
    if (run.undoFailure) {
        // Without the way back nothing more is renamed; what was made is on record.
        const QString &reason = run.undoFailure->reason;
        // No rename done and none failed means the run stopped before its first attempt, which
        // gets its own message and ends here. Otherwise the closing message below still tells how
        // many were made.
        c.dialogs.message(run.done.empty() && run.failed.empty() ? viewertexts::undoNotStarted(reason)
                                                                 : viewertexts::undoStopped(reason),
                          common_text::errorTitle());
        if (run.done.empty() && run.failed.empty())
            return;
    }
    c.dialogs.message(renameRunMessage(viewertexts::pairsRenamed(), run), viewertexts::pairsRenamedTitle());
}

void UndoRenames(ViewerContext &c, RenamePreview &preview)
{
    const QString path = trimSpaces(c.dialogs.openFileName(viewertexts::undoFileDialogRequest()));
    // An empty path, also one of spaces only, ends the undo without a message.
    if (path.isEmpty())
        return;
    Result<std::vector<PairRename>> back = readUndoFile(path);
    if (!back) {
        c.dialogs.message(viewertexts::undoNotRead(back.failure().reason), common_text::errorTitle());
        return;
    }
    const RenamePlan plan = planUndo(std::move(back).value(), c.services);
    if (!preview.confirm(plan, viewertexts::undoPreviewTitle()))
        return;
    const RenameRun run = runRenamePlan(plan, c.services);
    c.dialogs.message(renameRunMessage(viewertexts::renamesUndone(), run), viewertexts::pairsRenamedTitle());
}

} // namespace zorvik
