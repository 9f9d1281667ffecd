#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "cli/printer.h"
#include "cli/terminalprogress.h"
#include "verify/verifylist.h"
#include "verify/verifytexts.h"

#include <QFileInfo>

#include <string>

namespace zorvik::cli {

namespace {

/// The command line's words for a status: unchanged, changed:size,date,crc, missing, new, unreadable.
QString statusWord(VerifyStatus status, std::uint8_t changes)
{
    switch (status) {
    case VerifyStatus::Unchanged:
        return QStringLiteral("unchanged");
    case VerifyStatus::Changed: {
        QStringList fields;
        if (changes & SizeChanged)
            fields << QStringLiteral("size");
        if (changes & DateChanged)
            fields << QStringLiteral("date");
        if (changes & CrcChanged)
            fields << QStringLiteral("crc");
        return QStringLiteral("changed:") + fields.join(QLatin1Char(','));
    }
    case VerifyStatus::Missing:
        return QStringLiteral("missing");
    case VerifyStatus::New:
        return QStringLiteral("new");
    case VerifyStatus::Unreadable:
        return QStringLiteral("unreadable");
    }
    return {};
}

void writeLines(const RecordStore &shown, const std::vector<std::string> &labels, const VerifyResult &result)
{
    std::string text;
    constexpr std::size_t flushAt = 1 << 20;
    for (std::size_t i = 0; i < result.entries.size(); ++i) {
        text += labels[verifyrows::labelIndex(result.entries[i])];
        text += '\t';
        appendRecordFields(text, shown, i);
        text += '\n';
        if (text.size() >= flushAt) {
            writeOut(text);
            text.clear();
        }
    }
    writeOut(text);
    printer().flush();
}

} // namespace

namespace {

class VerifyCommand final : public Command {
public:
    VerifyCommand()
        : Command("verify", "look at every file a list names and print what changed", "[options] LIST",
                  "Looks at every file the list names and prints one tab-separated line for "
                  "each: its status (unchanged, changed:size,date,crc with the fields that "
                  "differ, missing, unreadable), then the record's six fields, a changed field "
                  "as list text\u2192disk text. Then one line (status new) for each file in the "
                  "list's folders that the list does not name, and one (unreadable, no name) "
                  "for each of those folders that cannot be read. The counts follow on "
                  "standard error. Exit status 0 when every file is unchanged, 1 when any "
                  "differs, is missing or new, 3 when the list or a file cannot be read.",
                  1, 1)
    {
        addArgument(QStringLiteral("LIST"), QStringLiteral("the list file to verify (CP932 or UTF-8)"));
        addOption(m_root);
    }

private:
    int run(const CommandLine &line) override;

    const QCommandLineOption m_root{QStringLiteral("root"),
                                    QStringLiteral("Look under DIR instead: the part of the folders that all "
                                                   "the list's records share is replaced by DIR (a disc now "
                                                   "mounted elsewhere)."),
                                    QStringLiteral("DIR")};
};

VerifyCommand command;

} // namespace

Command &verifyCommand() { return command; }

int VerifyCommand::run(const CommandLine &line)
{
    const QString rootFolder = line.isSet(m_root) ? line.value(m_root) : QString();
    if (line.isSet(m_root) && !QFileInfo(rootFolder).isDir()) {
        printError(line.prefix() + QStringLiteral(": ") + rootFolder + QStringLiteral(": not a folder"));
        return ExitFailed;
    }

    const ListArgument list = readListArgument(line.positional().constFirst());
    if (!list.whole)
        return ExitFailed;
    TerminalWorkRunner runner;
    const VerifyResult result = runner.run(verifytexts::verifyTitle(), [&](Progress &progress) {
        return verifyList(*list.store, rootFolder, systemServices(), progress, line.positional().constFirst());
    });
    const auto labels = verifyrows::labels(statusWord);
    writeLines(*verifyrows::shownRecords(*list.store, result), *labels, result);

    for (const VerifyEntry &entry : result.entries) {
        if (entry.status == VerifyStatus::Unreadable)
            printError(line.prefix() + QStringLiteral(": ") + result.found[entry.found].reason);
    }
    const VerifyCounts &n = result.counts;
    // Left-out files only make a list of them impossible, not the list wrong.
    printError(cli_text::verifyCounts(n.unchanged, n.changed, n.missing, n.added, n.unreadable)
               + (n.leftOut > 0 ? cli_text::verifyLeftOut(n.leftOut) : QString()));
    if (n.unreadable > 0)
        return ExitFailed;
    return n.allUnchanged() ? ExitOk : ExitDiffer;
}

} // namespace zorvik::cli
