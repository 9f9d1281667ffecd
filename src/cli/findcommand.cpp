/*
 * Searches the file names in every list of a folder and prints the matching records, each after
 * the path of its list. run() builds one matcher from the text and the options of
 * NameSearchCommand, lets findInLists() collect the hits of all lists, and only then formats them.
 * Trouble with one list is reported without stopping the others, but shows in the exit status.
 */
#include "cli/cliparse.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "cli/terminalprogress.h"
#include "platform/dialogs.h"
#include "search/findinlists.h"

#include <string>

namespace zorvik::cli {

namespace {

class FindCommand final : public NameSearchCommand {
public:
    FindCommand()
        : NameSearchCommand("find", "print the records of every list of a folder whose file name holds a text",
                            "[options] DIR TEXT",
                            "Searches every list file of DIR (*.csv, any letter case), several at a "
                            "time, and prints each record whose file name holds TEXT: the list's path, "
                            "then the record's six fields, tab-separated and escaped as show prints "
                            "them, list by list in name order. A list that cannot be read to its end "
                            "is named on standard error; the records before the break are searched.",
                            QStringLiteral("DIR"), QStringLiteral("the folder of the lists"))
    {
    }

private:
    int run(const CommandLine &line) override;
};

FindCommand command;

} // namespace

Command &findCommand() { return command; }

int FindCommand::run(const CommandLine &line)
{
    const QString folder = line.positional().at(0);
    const SearchMatcher matcher(line.positional().at(1), searchOptions(line));
    FindResult found;
    {
        // The progress object lives only for the search and is gone before rows or messages are
        // printed.
        TerminalProgress progress(QStringLiteral("find"));
        found = findInLists(folder, matcher, progress);
    }
    // The search as a whole did not finish, so no hits are printed, not even those already found.
    if (found.end != WorkEnd::Done) {
        printError(line.prefix() + QStringLiteral(": ")
                   + (found.failure ? failureText(folder, *found.failure) : folder));
        return ExitFailed;
    }
    bool whole = true;
    std::string out;
    for (const ListHits &list : found.lists) {
        // Escaped once for each list, since it begins every row of that list.
        std::string path;
        appendEscaped(path, list.path.toStdString());
        for (std::size_t hit = 0; hit < list.hits->count(); ++hit) {
            out += path;
            out += '\t';
            appendRecordFields(out, *list.hits, hit);
            out += '\n';
            // Rows gather to a little over 65,536 bytes before they are written, which spares a
            // write for each row. What is left goes out after the last list.
            if (out.size() > 1 << 16) {
                writeOut(out);
                out.clear();
            }
        }
        // Tested after the hits, so a list that broke off still has the records read before the
        // break printed.
        if (!list.failure)
            continue;
        whole = false;
        printListFailure(line.prefix(), list.path, *list.failure);
    }
    writeOut(out);
    return whole ? ExitOk : ExitFailed;
}

} // namespace zorvik::cli
