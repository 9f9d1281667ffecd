/*
 * Compares the files on disk with a list and prints a status line for each entry of the result.
 * run checks the root folder, reads the list whole and lets verifyList do the comparison under a
 * progress line. writeLines then prints the entries, taking unchanged ones from the list and the
 * others from a store built for them. The reasons for unreadable files and the counts follow as
 * messages, and the counts decide the exit status.
 */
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

/// The command line's words for a status: unchanged, changed:size,date,crc, missing, new, unreadable,
/// damaged, moved, texts-match.
QString statusWord(VerifyStatus status, std::uint8_t changes)
{
    // Only Changed uses the change bits; the other statuses ignore them.
    switch (status) {
    case VerifyStatus::Unchanged:
        return QStringLiteral("unchanged");
    case VerifyStatus::Changed: {
        // The bits are tested in a fixed order, so size and CRC together always read
        // "changed:size,crc".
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
    case VerifyStatus::Damaged:
        return QStringLiteral("damaged");
    case VerifyStatus::Moved:
        return QStringLiteral("moved");
    case VerifyStatus::TextsMatch:
        return QStringLiteral("texts-match");
    }
    return {};
}

/// Each entry's line; an entry that shows its record unchanged prints the list's own fields.
void writeLines(const RecordStore &list, const std::vector<std::string> &labels, const VerifyResult &result)
{
    // Collects, in result order, the entries that the list's own fields cannot show. The printing
    // loop below must use the same test, or its rows would pair with the wrong records.
    std::vector<VerifyEntry> differing;
    for (const VerifyEntry &entry : result.entries) {
        if (!verifyrows::showsListRecord(entry))
            differing.push_back(entry);
    }
    // Holds one record for each differing entry, in the same order, so it is read by its own
    // counter and not by entry.record.
    const auto shown = verifyrows::shownRecords(list, differing, result.found);
    std::string text;
    constexpr std::size_t flushAt = 1 << 20;
    // Moves on only at a differing entry. With entries unchanged, changed, unchanged, missing, the
    // second takes record 0 of shown and the fourth record 1.
    std::size_t next = 0;
    for (const VerifyEntry &entry : result.entries) {
        text += labels[verifyrows::labelIndex(entry)];
        text += '\t';
        if (verifyrows::showsListRecord(entry))
            appendRecordFields(text, list, entry.record);
        else
            appendRecordFields(text, *shown, next++);
        text += '\n';
        // Sends the text out about every mebibyte, so a long list is not held in memory as one
        // string.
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
                  "each: its status, then the record's six fields, a changed field as list "
                  "text\u2192disk text. With a facts file that belongs to the list, the exact "
                  "size and modification time decide: unchanged, changed:size,date,crc with the "
                  "fields that differ, damaged (same size and time, other content; the content "
                  "is read when the list has CRCs or with --content), moved (missing, its content "
                  "found as a new file: name and folder as list\u2192now); without one, a file "
                  "whose texts all agree is texts-match, not unchanged. Also missing and "
                  "unreadable. Then one line (status new) for each file in the list's folders "
                  "that the list does not name, and one (unreadable, no name) for each of those "
                  "folders that cannot be read. The counts follow on standard error. Exit status "
                  "0 when nothing differs (unchanged or texts-match), 1 when any file differs, is "
                  "missing, moved or new, 3 when the list or a file cannot be read, 5 when any "
                  "file is damaged (before 3 and 1).",
                  1, 1)
    {
        addArgument(QStringLiteral("LIST"), QStringLiteral("the list file to verify (CP932 or UTF-8)"));
        addOption(m_root);
        addOption(m_content);
    }

private:
    int run(const CommandLine &line) override;

    const QCommandLineOption m_root{QStringLiteral("root"),
                                    QStringLiteral("Look under DIR instead: the part of the folders that all "
                                                   "the list's records share is replaced by DIR (a disc now "
                                                   "mounted elsewhere)."),
                                    QStringLiteral("DIR")};
    const QCommandLineOption m_content{QStringLiteral("content"),
                                       QStringLiteral("Read every file and compare its content with the hash its "
                                                      "facts file holds, even when the list has no CRCs.")};
};

VerifyCommand command;

} // namespace

Command &verifyCommand() { return command; }

int VerifyCommand::run(const CommandLine &line)
{
    const QString rootFolder = line.isSet(m_root) ? line.value(m_root) : QString();
    // Also refuses an empty DIR, which would otherwise look the same as no --root, as both leave
    // rootFolder empty. Testing this first saves reading the list for nothing.
    if (line.isSet(m_root) && !QFileInfo(rootFolder).isDir()) {
        printError(line.prefix() + QStringLiteral(": ") + rootFolder + QStringLiteral(": not a folder"));
        return ExitFailed;
    }

    const ListArgument list = readListArgument(line.positional().constFirst(), line.prefix());
    // The files named in the part that was not read would show up as new, so a broken-off list is
    // not verified at all.
    if (!list.whole)
        return ExitFailed;
    VerifyOptions options;
    options.root = rootFolder;
    options.listPath = line.positional().constFirst();
    options.content = line.isSet(m_content);
    TerminalWorkRunner runner;
    // The lambda may hold references to these locals because TerminalWorkRunner does the work in
    // place.
    const VerifyResult result = runner.run(verifytexts::verifyTitle(), [&](Progress &progress) {
        return verifyList(*list.store, systemServices(), progress, options);
    });
    // Verification has gone on without the facts, so this only explains why the statuses rest on
    // the list's texts.
    if (result.facts == FactsState::Ignored)
        printError(line.prefix() + QStringLiteral(": ") + result.factsMessage);
    // Asking for content without usable hashes is no error: the message is printed and the other
    // comparisons still count.
    if (options.content && !result.contentCompared)
        printError(line.prefix() + QStringLiteral(": ") + cli_text::verifyNoHashes());
    // statusWord is handed over as a function, so the label table is made once and writeLines only
    // looks labels up in it.
    const auto labels = verifyrows::labels(statusWord);
    writeLines(*list.store, *labels, result);

    // A second pass, after writeLines has flushed, keeps the reasons behind the status lines.
    // entry.found is a position in result.found, which holds what was met on disk.
    for (const VerifyEntry &entry : result.entries) {
        if (entry.status == VerifyStatus::Unreadable)
            printError(line.prefix() + QStringLiteral(": ") + result.found[entry.found].reason);
    }
    const VerifyCounts &n = result.counts;
    // Left-out files only make a list of them impossible, not the list wrong.
    printError(cli_text::verifyCounts(n.unchanged, n.changed, n.missing, n.added, n.unreadable)
               + cli_text::verifyFactsCounts(n.textsMatch, n.damaged, n.moved)
               + (n.leftOut > 0 ? cli_text::verifyLeftOut(n.leftOut) : QString()));
    // Damage is what a script most needs to hear of, even beside unreadable files.
    if (n.damaged > 0)
        return ExitContentDamaged;
    // One unreadable and three changed files give ExitFailed: what could not be read outweighs a
    // plain difference.
    if (n.unreadable > 0)
        return ExitFailed;
    // ExitDiffer is left for changed, missing, moved or new files.
    return n.allUnchanged() ? ExitOk : ExitDiffer;
}

} // namespace zorvik::cli
