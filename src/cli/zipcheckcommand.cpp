#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/printer.h"
#include "platform/drivetype.h"
#include "platform/parallel.h"
#include "platform/platformservices.h"
#include "platform/regularfile.h"
#include "platform/zipcheck.h"

#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

namespace {

/// What one file's test came to.
struct Tested {
    std::optional<Failure> notOpened; ///< the file could not be opened: no archive was looked at
    ZipVerdict verdict = ZipVerdict::Sound;
};

Tested testFile(const QString &file, bool alone)
{
    // The test answers only sound or not; a file it cannot open is no damaged archive.
    {
        RegularFile readable;
        if (const Status opened = readable.open(file); !opened)
            return {opened.failure()};
    }
    return {std::nullopt, alone ? testZipArchive(file) : testZipArchiveOnOneThread(file)};
}

/// Archives tested at once: one per worker when every file's folder is on a
/// fixed or RAM disk; one at a time elsewhere, where seeks between files
/// would cost more than they save.
unsigned archivesAtOnce(const QStringList &files)
{
    if (files.size() < 2)
        return 1;
    PlatformServices &services = systemServices();
    QSet<QString> asked;
    for (const QString &file : files) {
        const QString folder = QFileInfo(file).absolutePath();
        if (asked.contains(folder))
            continue;
        asked.insert(folder);
        const int kind = services.driveKind(folder);
        if (kind != DriveFixed && kind != DriveRamDisk)
            return 1;
    }
    return workerCount(std::size_t(files.size()));
}

/// Tests the files on `threads` threads, the caller's among them, and hands
/// each outcome to `report` on the caller's thread in the order of the files.
template <typename Report>
void testInOrder(const QStringList &files, unsigned threads, Report &&report)
{
    const auto count = std::size_t(files.size());
    std::vector<std::optional<Tested>> outcomes(count);
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable arrived;
    std::size_t awaited = count; ///< the file the caller sleeps on
    const auto testNext = [&] {
        const std::size_t index = next.fetch_add(1);
        if (index >= count)
            return false;
        // Its members several at once only when it is the one archive tested.
        Tested tested = testFile(files.at(qsizetype(index)), threads == 1);
        const std::lock_guard lock(mutex);
        outcomes[index] = std::move(tested);
        if (index == awaited)
            arrived.notify_one();
        return true;
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads > 1 ? threads - 1 : 0);
    for (unsigned i = 1; i < threads; ++i)
        helpers.emplace_back([&] {
            while (testNext()) {
            }
        });
    for (std::size_t index = 0; index < count; ++index) {
        std::unique_lock lock(mutex);
        // While its file is still being tested, the caller tests the next one waiting.
        while (!outcomes[index]) {
            if (next.load() < count) {
                lock.unlock();
                (void)testNext();
                lock.lock();
                continue;
            }
            awaited = index;
            arrived.wait(lock, [&] { return outcomes[index].has_value(); });
        }
        Tested tested = std::move(*outcomes[index]);
        outcomes[index].reset();
        lock.unlock();
        report(files.at(qsizetype(index)), tested);
    }
    for (std::thread &helper : helpers)
        helper.join();
}

} // namespace

int ZipCheckCommand::run(const CommandLine &line)
{
    bool damaged = false;
    bool failed = false;
    const QStringList files = line.positional();
    testInOrder(files, archivesAtOnce(files), [&](const QString &file, const Tested &tested) {
        if (tested.notOpened) {
            printError(line.prefix() + QStringLiteral(": ") + cli_text::cannotRead(failureText(file, *tested.notOpened)));
            failed = true;
            return;
        }
        const ZipVerdict verdict = tested.verdict;
        if (verdict == ZipVerdict::Unreadable) { // opened, then a read of it failed
            printError(line.prefix() + QStringLiteral(": ") + cli_text::cannotRead(file));
            failed = true;
            return;
        }
        const bool sound = verdict == ZipVerdict::Sound;
        std::string text = sound ? "ok " : "damaged ";
        Printer::appendEscaped(text, file);
        text += '\n';
        printer().write(text);
        damaged = damaged || !sound;
    });
    return failed ? ExitFailed : damaged ? ExitDamaged : ExitOk;
}

} // namespace zorvik::cli
