#include "cli/clidialogs.h"
#include "cli/commands.h"
#include "platform/zipcheck.h"

#include <cstdio>

namespace zorvik::cli {

int runZipCheck(const QStringList &files)
{
    if (files.isEmpty()) {
        printUsage();
        return ExitUsage;
    }
    int status = ExitOk;
    for (const QString &file : files) {
        const bool sound = testZipArchive(file) == ZipVerdict::Sound;
        std::printf("%s %s\n", sound ? "ok" : "damaged", file.toLocal8Bit().constData());
        if (!sound)
            status = ExitDamaged;
    }
    return status;
}

} // namespace zorvik::cli
