#include "tools/mergelists.h"

#include "listfile/listrecord.h"
#include "platform/fileinfo.h"
#include "tools/listcopy.h"
#include "tools/toolstexts.h"

namespace zorvik {

namespace {

/// The loop over the lists, on the worker.
struct MergeLoop {
    const QString &folder;
    const QStringList &entries;
    ListFileWriter &writer;

    int lastSelected = -1;
    int listsRead = 0;
    qint64 written = 0;

    RecordsCopied run(Progress &progress)
    {
        ProgressThrottle throttle(progress, 256);
        const qint64 total = entries.size();
        QStringList paths;
        paths.reserve(entries.size());
        for (const QString &name : entries)
            paths.push_back(joinPath(folder, name));
        const ListStart starting = [&](qsizetype i) {
            listsRead = int(i); // every list before it was handed on whole
            lastSelected = int(i);
            return throttle.force(i, total, entries.at(i));
        };
        const CancelCheck cancelled = [&] { return !throttle.step(lastSelected, total, entries.at(lastSelected)); };
        const RecordRangeSink take = [&](const RecordStore &store, std::size_t first, std::size_t count) -> Status {
            Status status = writer.WriteRecords(store, first, count, listRecordFieldCount);
            if (status)
                written += qint64(count);
            return status;
        };
        if (RecordsCopied read = readListsInOrder(paths, listRecordFieldCount, starting, cancelled, take);
            read.end != WorkEnd::Done)
            return read;
        listsRead = int(entries.size());
        (void)throttle.force(total, total, QString());
        return {};
    }
};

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
    if (entries.isEmpty()) {
        dialogs.message(tools_text::noLists(), tools_text::errorTitle());
        return fail({FailureNumber::InvalidIndex, QStringLiteral("the folder holds no list file")});
    }
    outcome.mergedPath = joinPath(outcome.folder, tools_text::mergedListName());

    // 3, 4. Every list streamed into the new one.
    ListFileWriter writer;
    // A name of our own: a link planted under it is replaced, never followed.
    if (Status opened = writer.open(outcome.mergedPath, FollowLinks::No); !opened)
        return fail(opened.failure());
    MergeLoop loop{outcome.folder, entries, writer};
    const RecordsCopied merged =
        runner.run(tools_text::mergeWorkTitle(), [&loop](Progress &progress) { return loop.run(progress); });
    outcome.listsRead = loop.listsRead;
    outcome.lastSelectedIndex = loop.lastSelected;
    if (request.selectEntry && loop.lastSelected >= 0)
        request.selectEntry(loop.lastSelected);
    if (merged.end == WorkEnd::Cancelled) {
        outcome.end = ToolEnd::Cancelled;
        return outcome;
    }
    if (merged.end == WorkEnd::Failed)
        return fail(*merged.failure);

    // 5. In place, then the message.
    if (Status committed = writer.close(); !committed)
        return fail(committed.failure());
    outcome.recordsWritten = loop.written;
    dialogs.message(tools_text::mergeDone(), tools_text::endTitle());
    outcome.end = ToolEnd::Done;
    return outcome;
}

} // namespace zorvik
