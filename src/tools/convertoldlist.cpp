#include "tools/convertoldlist.h"

#include "listfile/listrecord.h"
#include "tools/listcopy.h"
#include "tools/toolstexts.h"

#include <algorithm>
#include <vector>

namespace zorvik {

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
    if (Status opened = writer.open(outcome.listPath, WriteMode::Replace); !opened)
        return fail(opened.failure());
    const int n = request.fieldCount;
    const Status converted = runner.run(tools_text::convertWorkTitle(), [&](Progress &progress) {
        ProgressThrottle throttle(progress, 1024);
        std::vector<std::optional<std::string_view>> fields(static_cast<std::size_t>(n) + 1); // the last stays absent
        return readRecords(outcome.listPath, n, [&](RecordFields old) -> Status {
            if (!throttle.step(outcome.recordsWritten, 0, outcome.listPath))
                return stoppedByUser();
            std::copy(old.begin(), old.end(), fields.begin());
            Status status = writer.WriteRecord(fields);
            if (status)
                ++outcome.recordsWritten;
            return status;
        });
    });
    if (!converted) {
        outcome.recordsWritten = 0;
        if (converted.failure().is(FailureNumber::InputPastEnd))
            dialogs.message(brokenListMessage(), brokenListTitle());
        return fail(converted.failure());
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
