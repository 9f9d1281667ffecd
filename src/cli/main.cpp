#include "cli/clidialogs.h"
#include "cli/commands.h"

#include <cstdio>

namespace zorvik::cli {

void printUsage()
{
    std::fputs("usage: zorvik-cli write DIR -o LIST [--crc] [--zip-check] [--no-ext] [--label TEXT] [--recursive]\n"
               "       zorvik-cli crc FILE...\n"
               "       zorvik-cli zipcheck FILE...\n",
               stderr);
}

} // namespace zorvik::cli

int main(int argc, char *argv[])
{
    using namespace zorvik::cli;
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == QLatin1String("write"))
        return runWrite(args);
    if (command == QLatin1String("crc"))
        return runCrc(args);
    if (command == QLatin1String("zipcheck"))
        return runZipCheck(args);
    printUsage();
    return ExitUsage;
}
