/*
 * Filters one list by file name and prints the records that match, one escaped line each. The
 * command's texts and option handling come from NameSearchCommand; run reads the list, builds the
 * matcher from the second argument and collects lines in a buffer that goes out in pieces.
 */
#include "cli/cliparse.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "search/searchmatcher.h"

#include <string>

namespace zorvik::cli {

namespace {

class SearchCommand final : public NameSearchCommand {
public:
    SearchCommand()
        : NameSearchCommand("search", "print the records whose file name holds a text", "[options] LIST TEXT",
                            "Prints the records of LIST whose file name holds TEXT, tab-separated in "
                            "the list's field order, escaped as show prints them.",
                            QStringLiteral("LIST"), QStringLiteral("the list to search"))
    {
    }

private:
    int run(const CommandLine &line) override;
};

SearchCommand command;

} // namespace

Command &searchCommand() { return command; }

int SearchCommand::run(const CommandLine &line)
{
    // A list that breaks off is searched as far as it was read, as show prints it.
    const ListArgument list = readListArgument(line.positional().at(0), line.prefix());
    const SearchMatcher matcher(line.positional().at(1), searchOptions(line));
    std::string out;
    for (const std::uint32_t record : filterFileNames(*list.store, matcher)) {
        appendRecordFields(out, *list.store, record);
        out += '\n';
        // The shift binds before the comparison, so the limit is 65536 bytes. It is tested after a
        // whole line, so no record is split between two writes.
        if (out.size() > 1 << 16) {
            writeOut(out);
            out.clear();
        }
    }
    writeOut(out);
    // Finding no record is still ExitOk.
    return list.whole ? ExitOk : ExitFailed;
}

} // namespace zorvik::cli
