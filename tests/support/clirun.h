#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zorvik::test {

/// What a run of zorvik-cli gave.
struct CliRun {
    int status = -1;
    QByteArray out;
    QString err;        ///< standard error as UTF-8 text
    QByteArray rawErr;  ///< standard error's bytes as they came
};

/// Runs zorvik-cli (ZORVIK_CLI) with these arguments, in `workingFolder`
/// when one is given, and waits for it.
CliRun cli(const QStringList &args, const QString &workingFolder = {});

} // namespace zorvik::test
