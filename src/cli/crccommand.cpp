#include "cli/cliparse.h"
#include "cli/commands.h"
#include "platform/crc16.h"

namespace zorvik::cli {

int crcCommand(const QStringList &arguments)
{
    CommandLine line(QStringLiteral("crc"), QStringLiteral("[options] FILE..."),
                     QStringLiteral("Prints each file's CRC-16 as the lists hold it (upper-case hexadecimal, "
                                    "no leading zeros), then its path."));
    line.addArgument(QStringLiteral("FILE"), QStringLiteral("a file to read; several may follow"));
    if (const std::optional<int> end = line.parse(arguments, 1))
        return *end;

    int status = ExitOk;
    for (const QString &file : line.positional()) {
        const Result<std::uint16_t> crc = CrcOfFile(file);
        if (!crc) {
            printError(line.prefix() + QStringLiteral(": ") + failureText(file, crc.failure()));
            status = ExitFailed;
            continue;
        }
        printOut(crcText(*crc) + QLatin1Char(' ') + file);
    }
    return status;
}

} // namespace zorvik::cli
