/*
 * Prints the CRC-16 of each file named, reading several ahead where the drives allow it. run()
 * submits paths to a CrcAhead and takes the sums back in command-line order, so the output order
 * does not depend on which file is finished first. A file that fails is named on standard error
 * and sets the exit status, and the remaining files are still summed.
 */
#include "cli/cliparse.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/printer.h"
#include "platform/crc16.h"
#include "platform/crcpool.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <string>

namespace zorvik::cli {

namespace {

/// Files summed at once: as many as the slowest kind of drive among the
/// files' folders allows, each folder asked once.
int crcWorkersFor(const QStringList &files, PlatformServices &services)
{
    QHash<QString, int> workersOfFolder;
    int workers = -1;
    for (const QString &file : files) {
        const QString folder = QFileInfo(file).absolutePath();
        auto found = workersOfFolder.find(folder);
        if (found == workersOfFolder.end())
            found = workersOfFolder.insert(folder, services.crcWorkers(services.driveKind(folder)));
        // -1 stands for no folder asked yet. Folders allowing 4, 2 and 8 give 4, 2 and 2; at 0 the
        // loop stops, since the remaining folders need not be asked.
        workers = workers < 0 ? *found : std::min(workers, *found);
        if (workers == 0)
            break;
    }
    // Turns the -1 of an empty list into 0.
    return std::max(workers, 0);
}

} // namespace

namespace {

class CrcCommand final : public Command {
public:
    CrcCommand()
        : Command("crc", "print the CRC-16 of files", "[options] FILE...",
                  "Prints each file's CRC-16 as the lists hold it (upper-case hexadecimal, "
                  "no leading zeros), then its path, escaped as show escapes a field.",
                  1, -1)
    {
        addArgument(QStringLiteral("FILE"), QStringLiteral("a file to read; several may follow"));
    }

private:
    int run(const CommandLine &line) override;
};

CrcCommand command;

} // namespace

Command &crcCommand() { return command; }

int CrcCommand::run(const CommandLine &line)
{
    const QStringList files = line.positional();
    PlatformServices &services = systemServices();
    // A single file gains nothing from reading ahead, so its drive is not asked.
    CrcAhead ahead(services, files.size() > 1 ? crcWorkersFor(files, services) : 0);
    qsizetype fed = 0;
    int status = ExitOk;
    for (const QString &file : files) {
        // fed keeps its place between rounds, so each argument is submitted at most once, in the
        // same order in which take() asks for them.
        for (; ahead.wantsMore() && fed < files.size(); ++fed)
            ahead.submit(files.at(fed));
        NoProgress uninterrupted;
        const Result<FileSums> crc = ahead.take(file, uninterrupted).result();
        if (!crc) {
            printError(line.prefix() + QStringLiteral(": ") + failureText(file, crc.failure()));
            status = ExitFailed;
            continue;
        }
        std::string text = crcText(crc->crc).toStdString() + ' ';
        Printer::appendEscaped(text, file);
        text += '\n';
        printer().write(text);
    }
    return status;
}

} // namespace zorvik::cli
