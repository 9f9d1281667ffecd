#include "tools/convertoldlist.h"

#include "listfile/factsfile.h"
#include "listfile/listlayout.h"
#include "listfile/listreader.h"
#include "listfile/listrecord.h"
#include "tools/listcopy.h"
#include "platform/fileinfo.h"
#include "tools/toolstexts.h"

#include <vector>

namespace zorvik {

namespace {

/// A refused record's folder and file name joined, where the old layout has them.
QString leftOutPath(const RecordStore &store, std::size_t record)
{
    if (store.fieldCount() <= int(ListField::Folder))
        return store.text(record, ListField::FileName);
    return joinPath(store.text(record, ListField::Folder), store.text(record, ListField::FileName));
}

/// What a list the reader refused as another layout seems to be, looked at
/// again as a whole (only after a refusal, so the reading itself stays one pass).
LayoutMismatch seemingLayout(const QString &path, int fieldCount)
{
    const Result<std::string> text = readListText(path);
    return surveyLayout(text ? std::string_view(*text) : std::string_view(), fieldCount);
}

} // namespace

ConvertOutcome ConvertOldList(const ConvertRequest &request, Dialogs &dialogs, WorkRunner &runner)
{
    ConvertOutcome outcome;
    auto fail = [&outcome](Failure failure) { return endedBy(outcome, std::move(failure)); };

    // 1. The list.
    outcome.listPath = trimSpaces(dialogs.openFileName(listFileDialogRequest()));
    if (outcome.listPath.isEmpty())
        return outcome;

    // 2-4. Each old record goes out as soon as it is read, beside the old list.
    ListFileWriter writer;
    if (Status opened = writer.open(outcome.listPath); !opened)
        return fail(opened.failure());
    const int n = request.fieldCount;
    const Outcome<void> converted = runner.run(tools_text::convertWorkTitle(), [&](Progress &progress) {
        // Asked while the list is read and before each range of records.
        ProgressThrottle throttle(progress, 1);
        const qint64 noTotal = 0;
        ShownFigures shown(throttle, outcome.recordsWritten, noTotal, outcome.listPath);
        // One absent field behind the old ones.
        std::vector<std::size_t> refused;
        // A CP932 list comes as its own bytes: records that need no change are copied.
        return readRecordBytes(outcome.listPath, n, shown,
                           [&](const RecordRange &range) -> Status {
                               const RecordStore &store = range.store;
                               const std::size_t count = range.count;
                               refused.clear();
                               Status status = range.cp932Text
                                   ? writer.WriteCp932Records(store, range.first, count, n + 1, &refused)
                                   : writer.WriteRecords(store, range.first, count, n + 1, &refused);
                               if (!status)
                                   return status;
                               outcome.recordsWritten += qint64(count - refused.size());
                               for (const std::size_t r : refused)
                                   outcome.leftOut.push_back({outcome.listPath, qint64(r) + 1, leftOutPath(store, r)});
                               return status;
                           });
    });
    if (!converted.done()) {
        outcome.recordsWritten = 0;
        outcome.leftOut.clear();
        writer.discard();
        if (converted.isCancelled()) {
            outcome.end = ActionEnd::Cancelled;
            return outcome;
        }
        if (converted.failure().is(FailureNumber::InputPastEnd))
            dialogs.message(brokenListMessage(), common_text::errorTitle());
        else if (converted.failure().is(FailureNumber::OtherLayout))
            dialogs.message(tools_text::convertRefused(seemingLayout(outcome.listPath, n)), common_text::errorTitle());
        return fail(converted.failure());
    }

    // 5. In place, then the message.
    if (Status committed = writer.close(); !committed) {
        outcome.recordsWritten = 0;
        outcome.leftOut.clear();
        return fail(committed.failure());
    }
    // The converted list has no facts; an earlier file's beside it would only be ignored.
    (void)removeFactsBeside(outcome.listPath);
    dialogs.message(closingMessage(tools_text::convertDone(), outcome.leftOut.size()), common_text::endTitle());
    outcome.end = ActionEnd::Done;
    return outcome;
}

} // namespace zorvik
