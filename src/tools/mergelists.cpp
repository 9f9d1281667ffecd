#include "tools/mergelists.h"

#include "listfile/factsfile.h"
#include "listfile/listlayout.h"
#include "listfile/listreader.h"
#include "listfile/listrecord.h"
#include "platform/fileinfo.h"
#include "platform/texts.h"
#include "tools/listcopy.h"
#include "tools/toolstexts.h"

#include <QFile>

#include <set>
#include <vector>

namespace zorvik {

QString closingMessage(const QString &done, qsizetype leftOut, const QStringList &brokenLinks)
{
    QString text = done;
    if (leftOut != 0)
        text += QLatin1Char('\r') + tools_text::recordsLeftOut(leftOut);
    if (!brokenLinks.isEmpty()) {
        // A message box holds a few lines; the command line prints them all.
        constexpr qsizetype named = 10;
        text += QLatin1Char('\r') + tools_text::brokenLinksLeftOut(brokenLinks.size());
        for (qsizetype i = 0; i < qMin(named, brokenLinks.size()); ++i)
            text += QLatin1Char('\r') + brokenLinks.at(i);
        if (brokenLinks.size() > named)
            text += QLatin1Char('\r') + common_text::moreNames(brokenLinks.size() - named);
    }
    return text;
}

namespace {

/// The loop over the lists, on the worker.
struct MergeLoop {
    const QString &folder;
    const QStringList &entries;
    ListFileWriter &writer;

    int lastSelected = -1;
    int listsRead = 0;
    qint64 written = 0;
    QList<LeftOutRecord> leftOut = {};
    bool writeFailed = false; ///< the failure, if any, came from the merged list, not from a list read
    std::vector<qint64> writtenBefore = {}; ///< per list, the records written before it was started

    Outcome<void> run(Progress &progress)
    {
        // Asked once before each range of records handed on, so each ask reads the clock.
        ProgressThrottle throttle(progress, 1);
        const qint64 total = entries.size();
        QStringList paths;
        paths.reserve(entries.size());
        for (const QString &name : entries)
            paths.push_back(joinPath(folder, name));
        qint64 shownDone = 0;
        QString shownName;
        ShownFigures shown(throttle, shownDone, total, shownName);
        const ListStart starting = [&](qsizetype i) {
            listsRead = int(i); // every list before it was handed on whole
            lastSelected = int(i);
            writtenBefore.resize(std::size_t(i) + 1, written);
            writtenBefore[std::size_t(i)] = written;
            shownDone = i;
            shownName = entries.at(i);
            return throttle.force(i, total, entries.at(i));
        };
        std::vector<std::size_t> refused;
        // A CP932 list comes as its own bytes: records that need no change are copied.
        const RecordRangeBytesSink take = [&](const RecordRange &range) -> Status {
            const RecordStore &store = range.store;
            const std::size_t count = range.count;
            refused.clear();
            Status status = range.cp932Text
                                ? writer.WriteCp932Records(store, range.first, count, listRecordFieldCount, &refused)
                                : writer.WriteRecords(store, range.first, count, listRecordFieldCount, &refused);
            if (!status) {
                writeFailed = true;
                return status;
            }
            written += qint64(count - refused.size());
            for (const std::size_t r : refused)
                leftOut.push_back({paths.at(lastSelected), qint64(r) + 1,
                                   joinPath(store.text(r, ListField::Folder), store.text(r, ListField::FileName))});
            return status;
        };
        if (Outcome<void> read = readListBytesInOrder(paths, listRecordFieldCount, starting, shown, take);
            !read.done())
            return read;
        listsRead = int(entries.size());
        (void)throttle.force(total, total, QString());
        return {};
    }
};

/// The facts of every merged record, in the merged list's order, when every
/// list read has its own; the count of those without them.
struct MergedFacts {
    std::vector<RecordFacts> records;
    int listsWithout = 0;
};

MergedFacts mergedFacts(const QStringList &paths, const MergeLoop &loop)
{
    MergedFacts merged;
    if (loop.writtenBefore.size() != std::size_t(paths.size())) {
        merged.listsWithout = int(paths.size());
        return merged;
    }
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const qint64 end = i + 1 < paths.size() ? loop.writtenBefore[std::size_t(i) + 1] : loop.written;
        std::set<qint64> refused; // from 0
        for (const LeftOutRecord &left : loop.leftOut)
            if (left.list == paths.at(i))
                refused.insert(left.record - 1);
        const qint64 records = end - loop.writtenBefore[std::size_t(i)] + qint64(refused.size());
        const LoadedFacts facts = loadFactsBeside(paths.at(i), std::size_t(records));
        if (!facts.matching()) {
            ++merged.listsWithout;
            continue;
        }
        for (std::size_t r = 0; r < facts.table->records.size(); ++r)
            if (!refused.count(qint64(r)))
                merged.records.push_back(facts.table->records[r]);
    }
    return merged;
}

/// The merged list's facts beside it, or none at all. Its records come from
/// many folders: the options name none, so no update can take it for a write-out's.
Status putMergedFacts(const QString &mergedPath, MergedFacts merged, MergeOutcome &outcome)
{
    outcome.listsWithoutFacts = merged.listsWithout;
    if (merged.listsWithout != 0)
        return removeFactsBeside(mergedPath);
    Result<ListIdentity> identity = identifyList(mergedPath);
    if (!identity)
        return identity.failure();
    FactsTable table;
    table.options.pattern = tools_text::mergePattern();
    table.list = *identity;
    table.records = std::move(merged.records);
    if (Status written = writeFactsBeside(mergedPath, table); !written) {
        (void)removeFactsBeside(mergedPath);
        return written;
    }
    outcome.factsWritten = true;
    return {};
}

} // namespace

MergeOutcome MergeLists(const MergeRequest &request, Dialogs &dialogs, WorkRunner &runner)
{
    MergeOutcome outcome;
    auto fail = [&outcome](Failure failure) { return endedBy(outcome, std::move(failure)); };

    // 1. The folder.
    outcome.folder = dialogs.existingFolder(tools_text::mergeFolderPrompt());
    if (outcome.folder.isEmpty())
        return outcome;

    // 2. The file list, taken once: the new list is never among its own inputs.
    Result<QStringList> listed = request.showFolderFiles
                                     ? request.showFolderFiles(outcome.folder, tools_text::mergePattern())
                                     : listFolderFiles(outcome.folder, tools_text::mergePattern());
    if (!listed)
        return fail(listed.failure());
    const QStringList entries = std::move(listed).value();
    // Links that lead nowhere are in no file list; they are looked for apart, to be named.
    if (Result<QList<QByteArray>> links = listBrokenLinks(outcome.folder, tools_text::mergePattern())) {
        for (const QByteArray &link : links.value())
            outcome.brokenLinks.push_back(joinPath(outcome.folder, QFile::decodeName(link)));
    }
    if (entries.isEmpty()) {
        dialogs.message(tools_text::noLists(), common_text::errorTitle());
        return fail({FailureNumber::InvalidIndex, QStringLiteral("the folder holds no list file")});
    }
    outcome.mergedPath = joinPath(outcome.folder, tools_text::mergedListName());

    // 3, 4. Every list streamed into the new one.
    ListFileWriter writer;
    // A name of our own: a link planted under it is replaced, never followed.
    if (Status opened = writer.open(outcome.mergedPath, FollowLinks::No); !opened)
        return fail(opened.failure());
    MergeLoop loop{outcome.folder, entries, writer};
    const Outcome<void> merged =
        runner.run(tools_text::mergeWorkTitle(), [&loop](Progress &progress) { return loop.run(progress); });
    outcome.listsRead = loop.listsRead;
    outcome.lastSelectedIndex = loop.lastSelected;
    if (request.selectEntry && loop.lastSelected >= 0)
        request.selectEntry(loop.lastSelected);
    if (merged.isCancelled()) {
        outcome.end = ActionEnd::Cancelled;
        return outcome;
    }
    if (merged.failed()) {
        if (!loop.writeFailed && loop.lastSelected >= 0) {
            // A list of the folder stopped it: the user is told which and why.
            outcome.failedList = joinPath(outcome.folder, entries.at(loop.lastSelected));
            QString why = merged.failure().reason;
            if (merged.failure().is(FailureNumber::InputPastEnd)) {
                why = tools_text::listEndsInsideRecord();
            } else if (merged.failure().is(FailureNumber::OtherLayout)) {
                // Looked at again as a whole only now, so the merge itself stays one pass.
                const Result<std::string> text = readListText(outcome.failedList);
                why = tools_text::listOfOtherLayout(
                    surveyLayout(text ? std::string_view(*text) : std::string_view(), listRecordFieldCount));
            }
            if (why.startsWith(outcome.failedList + QStringLiteral(": ")))
                why = why.mid(outcome.failedList.size() + 2); // the list is named on its own line
            dialogs.message(tools_text::listUnreadable(outcome.failedList, why), common_text::errorTitle());
        }
        return fail(merged.failure());
    }

    // 5. In place, then its facts and the message. The lists' facts are
    // looked at before an earlier merged list among them is replaced.
    QStringList paths;
    for (const QString &name : entries)
        paths.push_back(joinPath(outcome.folder, name));
    MergedFacts listFacts = mergedFacts(paths, loop);
    if (Status committed = writer.close(); !committed)
        return fail(committed.failure());
    outcome.recordsWritten = loop.written;
    const Status facts = putMergedFacts(outcome.mergedPath, std::move(listFacts), outcome);
    outcome.leftOut = std::move(loop.leftOut);
    const QString done = tools_text::mergeDone() + QLatin1Char('\r')
                         + tools_text::mergedCounts(outcome.listsRead, outcome.recordsWritten);
    QString closing = closingMessage(done, outcome.leftOut.size(), outcome.brokenLinks);
    // Lists that never had facts merge as they always did; only a mix is worth a word.
    if (outcome.listsWithoutFacts != 0 && outcome.listsWithoutFacts < paths.size())
        closing += QLatin1Char('\r') + tools_text::listsWithoutFacts(outcome.listsWithoutFacts);
    else if (!facts)
        closing += QLatin1Char('\r') + tools_text::factsNotWritten(facts.failure().reason);
    dialogs.message(closing, common_text::endTitle());
    outcome.end = ActionEnd::Done;
    return outcome;
}

} // namespace zorvik
