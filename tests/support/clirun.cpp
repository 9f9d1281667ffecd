#include "clirun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace zorvik::test {

// Started by fork and exec, which ThreadSanitizer intercepts, not QProcess:
// Qt starts its child by a route the sanitizer does not follow, and after it
// the sanitizer missed this process's own lock hand-overs (a CrcAhead's lock
// in a verification run after a command-line run reported a race in 4 of 12
// runs; with fork and exec in none of 12, nor in 8 runs of every verification test).
CliRun cli(const QStringList &args, const QString &workingFolder)
{
    QTemporaryDir outputs;
    EXPECT_TRUE(outputs.isValid());
    const QByteArray outPath = QFile::encodeName(outputs.filePath(QStringLiteral("out")));
    const QByteArray errPath = QFile::encodeName(outputs.filePath(QStringLiteral("err")));
    const QByteArray folder = QFile::encodeName(workingFolder);
    QList<QByteArray> owned{QByteArray(ZORVIK_CLI)};
    for (const QString &arg : args)
        owned.push_back(QFile::encodeName(arg));
    std::vector<char *> argv;
    for (QByteArray &arg : owned)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        // Only calls that are safe between fork and exec.
        const int out = ::open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out < 0 || err < 0 || none < 0 || ::dup2(none, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(126);
        if (!folder.isEmpty() && ::chdir(folder.constData()) != 0)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    CliRun run;
    EXPECT_GT(child, 0);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "zorvik-cli ended by signal " << WTERMSIG(status);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QFile out(QFile::decodeName(outPath));
    if (out.open(QIODevice::ReadOnly))
        run.out = out.readAll();
    QFile err(QFile::decodeName(errPath));
    if (err.open(QIODevice::ReadOnly))
        run.rawErr = err.readAll();
    run.err = QString::fromUtf8(run.rawErr);
    return run;
}

} // namespace zorvik::test
