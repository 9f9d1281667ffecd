#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/printer.h"
#include "platform/regularfile.h"
#include "platform/zipcheck.h"

#include <string>

namespace zorvik::cli {

namespace {

class ZipCheckCommand final : public Command {
public:
    ZipCheckCommand()
        : Command("zipcheck", "test ZIP archives", "[options] FILE...",
                  "Tests each ZIP archive and prints \"ok\" or \"damaged\", then its path, "
                  "escaped as show escapes a field. A file that cannot be read is named on "
                  "standard error instead.",
                  1, -1)
    {
        addArgument(QStringLiteral("FILE"), QStringLiteral("an archive to test; several may follow"));
    }

private:
    int run(const CommandLine &line) override;
};

ZipCheckCommand command;

} // namespace

Command &zipCheckCommand() { return command; }

int ZipCheckCommand::run(const CommandLine &line)
{
    bool damaged = false;
    bool failed = false;
    for (const QString &file : line.positional()) {
        // The test answers only sound or not; a file it cannot open is no damaged archive.
        {
            RegularFile readable;
            if (const Status opened = readable.open(file); !opened) {
                printError(line.prefix() + QStringLiteral(": ")
                           + cli_text::cannotRead(failureText(file, opened.failure())));
                failed = true;
                continue;
            }
        }
        const ZipVerdict verdict = testZipArchive(file);
        if (verdict == ZipVerdict::Unreadable) { // opened, then a read of it failed
            printError(line.prefix() + QStringLiteral(": ") + cli_text::cannotRead(file));
            failed = true;
            continue;
        }
        const bool sound = verdict == ZipVerdict::Sound;
        std::string text = sound ? "ok " : "damaged ";
        Printer::appendEscaped(text, file);
        text += '\n';
        printer().write(text);
        damaged = damaged || !sound;
    }
    return failed ? ExitFailed : damaged ? ExitDamaged : ExitOk;
}

} // namespace zorvik::cli
