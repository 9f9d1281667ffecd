#include "cli/clidialogs.h"
#include "cli/commands.h"
#include "platform/crc16.h"

#include <cstdio>

namespace zorvik::cli {

int runCrc(const QStringList &files)
{
    if (files.isEmpty()) {
        printUsage();
        return ExitUsage;
    }
    int status = ExitOk;
    for (const QString &file : files) {
        const Result<std::uint16_t> crc = CrcOfFile(file);
        if (!crc) {
            printError(QStringLiteral("zorvik-cli: %1: %2").arg(file, crc.failure().reason));
            status = ExitFailed;
            continue;
        }
        std::printf("%s %s\n", crcText(*crc).toLatin1().constData(), file.toLocal8Bit().constData());
    }
    return status;
}

} // namespace zorvik::cli
