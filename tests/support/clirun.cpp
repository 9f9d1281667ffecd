#include "clirun.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace zorvik::test {

CliRun cli(const QStringList &args, const QString &workingFolder)
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(QStringLiteral(ZORVIK_CLI), args);
    EXPECT_TRUE(process.waitForFinished(30000));
    CliRun run{process.exitCode(), process.readAllStandardOutput(), {}, process.readAllStandardError()};
    run.err = QString::fromUtf8(run.rawErr);
    return run;
}

} // namespace zorvik::test
