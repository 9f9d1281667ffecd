#include "cli/cliparse.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "search/searchmatcher.h"

#include <string>

namespace zorvik::cli {

int searchCommand(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("search"), QStringLiteral("[options] LIST TEXT"),
                     QStringLiteral("Prints the records of LIST whose file name holds TEXT, tab-separated in "
                                    "the list's field order, escaped as show prints them."));
    line.addArgument(QStringLiteral("LIST"), QStringLiteral("the list to search"));
    line.addArgument(QStringLiteral("TEXT"), QStringLiteral("the text a file name must hold"));
    const SearchOptionArguments searchOptions(line);
    if (const std::optional<int> end = line.parse(arguments, 2, 2))
        return *end;
    // A list that breaks off is searched as far as it was read, as show prints it.
    const ListArgument list = readListArgument(line.positional().at(0));
    const SearchMatcher matcher(line.positional().at(1), searchOptions.options(line));
    std::string out;
    for (const std::uint32_t record : filterFileNames(*list.store, matcher)) {
        appendRecordFields(out, *list.store, record);
        out += '\n';
        if (out.size() > 1 << 16) {
            writeOut(out);
            out.clear();
        }
    }
    writeOut(out);
    return list.whole ? ExitOk : ExitFailed;
}

} // namespace zorvik::cli
