#include "tools/convertoldlist.h"

#include "listfile/listlayout.h"
#include "listfile/listreader.h"
#include "listfile/listrecord.h"
#include "tools/listcopy.h"
#include "tools/toolstexts.h"

namespace zorvik {

namespace {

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
    const RecordsCopied converted = runner.run(tools_text::convertWorkTitle(), [&](Progress &progress) {
        ProgressThrottle throttle(progress, 1024);
        const CancelCheck cancelled = [&] { return !throttle.step(outcome.recordsWritten, 0, outcome.listPath); };
        // One absent field behind the old ones.
        return readRecords(outcome.listPath, n, cancelled,
                           [&](const RecordStore &store, std::size_t first, std::size_t count) -> Status {
                               Status status = writer.WriteRecords(store, first, count, n + 1);
                               if (status)
                                   outcome.recordsWritten += qint64(count);
                               return status;
                           });
    });
    if (converted.end != WorkEnd::Done) {
        outcome.recordsWritten = 0;
        writer.discard();
        if (converted.end == WorkEnd::Cancelled) {
            outcome.end = ToolEnd::Cancelled;
            return outcome;
        }
        if (converted.failure->is(FailureNumber::InputPastEnd))
            dialogs.message(brokenListMessage(), brokenListTitle());
        else if (converted.failure->is(FailureNumber::OtherLayout))
            dialogs.message(tools_text::convertRefused(seemingLayout(outcome.listPath, n)), tools_text::errorTitle());
        return fail(*converted.failure);
    }

    // 5. In place, then the message.
    if (Status committed = writer.close(); !committed) {
        outcome.recordsWritten = 0;
        return fail(committed.failure());
    }
    dialogs.message(tools_text::convertDone(), tools_text::endTitle());
    outcome.end = ToolEnd::Done;
    return outcome;
}

} // namespace zorvik
