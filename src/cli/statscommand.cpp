/*
 * Counts up a list and prints the result as tab-separated rows, each starting with a word that
 * says what it holds. The list and its facts file feed a FolderTree, the statistics are taken from
 * that tree, and run then writes totals, newest and oldest, groups and largest files in that
 * order. A byte figure is followed by whether it is exact or approximate.
 */
#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "cli/printer.h"
#include "listfile/factsfile.h"
#include "overview/foldertree.h"
#include "overview/liststatistics.h"

#include <QDateTime>

#include <string>

namespace zorvik::cli {

namespace {

class StatsCommand final : public Command {
public:
    StatsCommand()
        : Command("stats", "print the statistics of a list file", "[options] LIST", cli_text::statsDescription(), 1,
                  1)
    {
        addArgument(QStringLiteral("LIST"), QStringLiteral("the list file to read"));
        addOption(m_largest);
    }

private:
    int run(const CommandLine &line) override;

    const QCommandLineOption m_largest{QStringLiteral("largest"),
                                       QStringLiteral("How many of the largest files to print (20 unless told)."),
                                       QStringLiteral("N"), QStringLiteral("20")};
};

StatsCommand command;

const char *exactness(bool exact) { return exact ? "exact" : "approximate"; }

// Puts the tab in front of the number, so a caller writes the label first and no separator:
// "files" and 3 give "files", a tab, "3".
void appendNumber(std::string &line, std::int64_t value)
{
    line += '\t';
    line += std::to_string(value);
}

/// The time a record was last changed: the facts file's to the second, in
/// UTC, or the list's date text.
std::string whenText(const RecordStore &store, const RecordWhen &when)
{
    if (!when.exact)
        return std::string(store.field(when.record, ListField::DateText));
    // The key counts nanoseconds and Qt wants milliseconds: 1700000000123456789 becomes
    // 1700000000123, printed as 2023-11-14T22:13:20Z because ISODate drops the fraction.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(when.key / 1000000, Qt::UTC);
    return time.toString(Qt::ISODate).toStdString();
}

} // namespace

Command &statsCommand() { return command; }

int StatsCommand::run(const CommandLine &line)
{
    bool numberOk = false;
    const int largest = line.value(m_largest).toInt(&numberOk);
    // toInt also fails on a number too big for int. Zero passes; a negative one must not, since
    // the value is cast to an unsigned size below.
    if (!numberOk || largest < 0)
        return line.usageError(cli_text::badCount(QStringLiteral("--largest"), line.value(m_largest)));
    const QString path = line.positional().constFirst();
    // A list that breaks off is counted as far as it was read, as show prints it.
    const ListArgument list = readListArgument(path, line.prefix());
    // Facts are loaded against the record count, which is too short for a list that broke off, so
    // such a list goes on without them.
    const LoadedFacts facts = list.whole ? loadFactsBeside(path, list.store->count()) : LoadedFacts{};
    if (facts.state == FactsState::Ignored && !facts.message.isEmpty())
        printError(line.prefix() + QStringLiteral(": ") + facts.message);
    const FolderTree tree = FolderTree::build(list.store, facts);
    const ListStatistics stats = listStatistics(tree, facts, std::size_t(largest));
    const RecordStore &store = tree.store();

    std::string out;
    out += "files";
    appendNumber(out, std::int64_t(stats.files));
    out += "\nfolders";
    appendNumber(out, std::int64_t(stats.folders));
    out += "\nbytes";
    appendNumber(out, stats.bytes);
    out += '\t';
    out += exactness(stats.approximate == 0);
    out += "\napproximate";
    appendNumber(out, std::int64_t(stats.approximate));
    out += '\n';
    // Either may be absent, and then its row is left out rather than printed empty.
    for (const auto &[name, when] : {std::pair{"newest", stats.newest}, {"oldest", stats.oldest}}) {
        if (!when)
            continue;
        out += name;
        out += '\t';
        Printer::appendEscaped(out, whenText(store, *when));
        out += '\t';
        Printer::appendEscaped(out, tree.recordPath(when->record));
        out += '\n';
    }
    // Pointers keep the groups from being copied into the pairs. An extension group named "a" with
    // 3 files, 4096 bytes and nothing approximate prints as extension, a, 3, 4096, exact.
    for (const auto &[kind, groups] : {std::pair{"extension", &stats.byExtension}, {"folder", &stats.byTopFolder}}) {
        for (const StatisticsGroup &group : *groups) {
            out += kind;
            out += '\t';
            Printer::appendEscaped(out, group.name);
            appendNumber(out, std::int64_t(group.files));
            appendNumber(out, group.bytes);
            out += '\t';
            out += exactness(group.approximate == 0);
            out += '\n';
        }
        // The first pass also sends the totals gathered above; clearing keeps the second from
        // repeating them.
        writeOut(out);
        out.clear();
    }
    for (const std::uint32_t record : stats.largest) {
        out += "largest";
        appendNumber(out, tree.bytes(record));
        out += '\t';
        out += exactness(!tree.isApproximate(record));
        out += '\t';
        Printer::appendEscaped(out, tree.recordPath(record));
        out += '\n';
    }
    writeOut(out);
    return list.whole ? ExitOk : ExitFailed;
}

} // namespace zorvik::cli
