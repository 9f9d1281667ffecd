/*
 * Prints a list file's records as escaped lines, then reports a read that broke off. The records
 * go through the shared printer before the failure is looked at, so a damaged list still yields
 * what was read of it.
 */
#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "cli/printer.h"
#include "platform/dialogs.h"
#include "listfile/listrecord.h"
#include "listfile/listreader.h"

#include <string>

namespace zorvik::cli {

namespace {

class ShowCommand final : public Command {
public:
    ShowCommand()
        : Command("show", "print a list file's records as tab-separated lines", "[options] LIST",
                  "Prints every record of a list file as one line of tab-separated UTF-8 "
                  "fields in the list's order: drive, name, size, folder, date, CRC. A tab, "
                  "CR, LF or backslash inside a field is written as \\t, \\r, \\n or \\\\.",
                  1, 1)
    {
        addArgument(QStringLiteral("LIST"), QStringLiteral("the list file to read (CP932 or UTF-8)"));
    }

private:
    int run(const CommandLine &line) override;
};

ShowCommand command;

} // namespace

Command &showCommand() { return command; }

int ShowCommand::run(const CommandLine &line)
{
    // Taken without a check, so the command line must hold one argument by now.
    const QString path = line.positional().constFirst();
    NoProgress progress;
    const ListRead read = readListFile(path, progress);
    const RecordStore &store = *read.store;
    printer().allRecordLines(store);
    // Flushed first, so the records come out ahead of the message saying why they stop.
    printer().flush();
    if (!read.failure)
        return ExitOk;
    printListFailure(line.prefix(), path, *read.failure, read.layout);
    return ExitFailed;
}

} // namespace zorvik::cli
