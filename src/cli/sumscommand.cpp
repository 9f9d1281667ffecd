/*
 * Turns the hashes in a list's facts file into lines that a checksum tool can check. run refuses a
 * list that is incomplete, lacks matching facts or was written without extensions, all before
 * printing anything. It then rebuilds each file's path from its record, pairs it with its hash,
 * and counts the records it has to pass over so that they are reported after the lines.
 */
#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "cli/printer.h"
#include "listfile/factsfile.h"
#include "platform/dialogs.h"
#include "platform/fileinfo.h"

#include <string>

namespace zorvik::cli {

namespace {

class SumsCommand final : public Command {
public:
    SumsCommand()
        : Command("sums", cli_text::sumsSummary(), "[options] LIST", cli_text::sumsDescription(), 1, 1)
    {
        addArgument(QStringLiteral("LIST"), QStringLiteral("a list written with CRC, its facts file beside it"));
        addOption(m_relative);
    }

private:
    int run(const CommandLine &line) override;

    // Initialised before the constructor's body runs, so addOption there gets a finished option.
    const QCommandLineOption m_relative{QStringLiteral("relative"),
                                        QStringLiteral("Print each path relative to the folder the list was "
                                                       "written from, to check a disc mounted elsewhere from "
                                                       "inside it.")};
};

SumsCommand command;

} // namespace

Command &sumsCommand() { return command; }

int SumsCommand::run(const CommandLine &line)
{
    const QString path = line.positional().constFirst();
    const ListArgument list = readListArgument(path, line.prefix());
    if (!list.whole)
        return ExitFailed;
    const LoadedFacts facts = loadFactsBeside(path, list.store->count());
    if (!facts.matching()) {
        if (!facts.message.isEmpty())
            printError(line.prefix() + QStringLiteral(": ") + shownLines(facts.message));
        printError(line.prefix() + QStringLiteral(": ") + cli_text::sumsNeedFacts(path));
        return ExitFailed;
    }
    // Without extensions the recorded names are not those of the files on disk, so a checker could
    // not find them.
    if (!facts.table->options.keepExtensions) {
        printError(line.prefix() + QStringLiteral(": ") + cli_text::sumsNamesWithoutExtensions(path));
        return ExitFailed;
    }
    // The files were read under the file folder, which the window lets differ
    // from the folder its records name: the paths printed are where they were read.
    const FactsOptions &options = facts.table->options;
    const QString base = options.fileFolder.isEmpty() ? options.folder : options.fileFolder;
    const bool relative = line.isSet(m_relative);
    std::size_t withoutHash = 0;
    std::size_t unprintable = 0;
    std::string text;
    for (std::size_t i = 0; i < list.store->count(); ++i) {
        // A record may lack facts altogether or have facts without a hash; both are only counted
        // here and reported once at the end.
        const RecordFacts *record = facts.record(i);
        if (!record || !record->hash) {
            ++withoutHash;
            continue;
        }
        QString folder = list.store->text(i, ListField::Folder);
        if (!options.fileFolder.isEmpty() && options.folder != options.fileFolder && folder.startsWith(options.folder))
            folder = options.fileFolder + folder.mid(options.folder.size());
        QString file = joinPath(folder, list.store->text(i, ListField::FileName));
        if (relative) {
            // The slash is part of the comparison: base "/mnt/d" turns "/mnt/d/x/a.txt" into
            // "x/a.txt" but leaves "/mnt/data/a.txt" whole. A base that already ends in a slash,
            // such as "/", gets no second one.
            const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
            if (file.startsWith(prefix))
                file = file.mid(prefix.size());
            else if (file.startsWith(base + QLatin1Char('/')))
                file = file.mid(base.size() + 1);
        }
        // The checker reads one name a line: a name holding a line end cannot be given to it.
        if (file.contains(QLatin1Char('\n')) || file.contains(QLatin1Char('\r'))) {
            ++unprintable;
            continue;
        }
        // Hash, two spaces, path: the text-mode line of the coreutils checksum tools. The path is
        // not escaped as the other commands escape fields, because the checker opens it as
        // written.
        text += record->hash->text().toStdString();
        text += "  ";
        text += file.toStdString();
        text += '\n';
        if (text.size() >= (1 << 20)) {
            writeOut(text);
            text.clear();
        }
    }
    writeOut(text);
    // Sends the lines out before the messages about skipped records.
    printer().flush();
    if (withoutHash != 0)
        printError(line.prefix() + QStringLiteral(": ") + cli_text::sumsWithoutHash(withoutHash));
    if (unprintable != 0)
        printError(line.prefix() + QStringLiteral(": ") + cli_text::sumsUnprintable(unprintable));
    // ExitIncomplete means that the lines printed stand but some records have none; ExitFailed
    // above means that nothing was printed.
    return withoutHash == 0 && unprintable == 0 ? ExitOk : ExitIncomplete;
}

} // namespace zorvik::cli
