// Finds a text in every list of a folder of 1,000 lists of 10,000 records
// (CP932, about 0.9 GB in all) against grep -F -c over the same files, both
// best of the same number of runs on files already in the page cache.
#include "platform/textcodec.h"
#include "search/findinlists.h"

#include "benchclock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <string>

using namespace zorvik;

namespace {

constexpr int listCount = 1000;
constexpr int recordsPerList = 10'000;
constexpr int runs = 3;

// The last word is in half-width katakana. The loose search below looks for it in hiragana, so it
// is found only when both width and kana are ignored.
const char *const words[] = {"写真", "資料", "報告書", "音楽", "動画", "設定", "旅行", "会議", "見積書", "ﾃﾞｰﾀ"};
const char *const extensions[] = {".jpg", ".pdf", ".mp3", ".txt", ".doc", ".zip"};

/// One disc's list: a fifth of the names Japanese, the rest ASCII, all
/// different from list to list.
std::string listText(int list)
{
    // The seed comes from the list's number alone, so every run of the program writes the same
    // lists. The + 1 keeps list 0 from starting at zero.
    unsigned seed = 2654435761u * unsigned(list + 1);
    // A linear congruential generator that wraps at 32 bits. The lowest bits of such a generator
    // repeat after short cycles, so they are shifted out.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
    std::string utf8;
    utf8.reserve(std::size_t(recordsPerList) * 100);
    for (int i = 0; i < recordsPerList; ++i) {
        utf8 += "\"DISC";
        utf8 += std::to_string(list);
        utf8 += "\",\"";
        if (i % 5 == 0) {
            utf8 += words[next() % 10];
            utf8 += '_';
            utf8 += words[next() % 10];
        } else {
            utf8 += "track_" + std::to_string(next() % 100000);
        }
        utf8 += extensions[next() % 6];
        utf8 += "\",\"" + std::to_string(next() % 999 + 1) + "KB\",\"E:\\backup\\set" + std::to_string(i % 300)
            + "\",\"2004/0" + std::to_string(next() % 9 + 1) + "/1" + std::to_string(next() % 10) + "\",\"";
        char crc[8];
        // At most "FFFF", so four digits and the terminator fit in the array.
        std::snprintf(crc, sizeof crc, "%X", next() & 0xFFFF);
        utf8 += crc;
        utf8 += "\"\r\n";
    }
    // The text is put together in UTF-8, like the literals above, and converted once as a whole.
    std::string cp932;
    appendCp932FromUtf8(cp932, utf8);
    return cp932;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The process id keeps two runs at the same time out of each other's folder.
    const QString folder = QDir::tempPath() + QStringLiteral("/zorvik_bench_find_%1").arg(app.applicationPid());
    QDir().mkpath(folder);
    qint64 bytes = 0;
    QStringList files;
    for (int i = 0; i < listCount; ++i) {
        const QString path = folder + QStringLiteral("/disc%1.csv").arg(i, 4, 10, QLatin1Char('0'));
        QFile out(path);
        const std::string text = listText(i);
        if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size())) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
        bytes += qint64(text.size());
        files << path;
    }
    std::printf("folder: %d lists of %d records, %.1f MB\n", listCount, recordsPerList, double(bytes) / 1e6);

    // Two of the ten words in a given order turn up in about one of 100 Japanese names. With 2000
    // such names in a list that is some 20 hits a list, about 20,000 in all.
    const QString needle = QStringLiteral("報告書_写真");
    // Next to the folder, not in it, so the search does not read the pattern as well.
    const QString patternPath = folder + QStringLiteral(".pattern");
    {
        // The inner scope closes the file, so its bytes are on disk before grep opens it. They are
        // CP932 because grep compares bytes, and a command-line argument would go through
        // QProcess's own encoding.
        QFile pattern(patternPath);
        if (!pattern.open(QIODevice::WriteOnly) || pattern.write(encodeCp932(needle).value()) <= 0)
            return 1;
    }

    // grep in the C locale, its fastest: the files' CP932 bytes as they are.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    QStringList grepArgs = {QStringLiteral("-F"), QStringLiteral("-c"), QStringLiteral("-f"), patternPath};
    grepArgs += files;
    qint64 grepHits = 0;
    double grepBest = 1e9;
    double findBest = 1e9;
    std::size_t findHits = 0;
    NoProgress none;
    const SearchMatcher plain(needle);
    // Alternating rounds, so neither side alone meets a busier machine.
    for (int round = 0; round < runs; ++round) {
        QProcess grep;
        grep.setProcessEnvironment(env);
        // Covers grep from its start to its exit, with a limit of ten minutes.
        grepBest = std::min(grepBest, timed([&] {
            grep.start(QStringLiteral("grep"), grepArgs);
            grep.waitForFinished(600'000);
        }));
        grepHits = 0;
        // With several files grep prints "path:count" for each. The count is taken after the last
        // colon, so a colon in the path does no harm: "disc0007.csv:21" adds 21.
        for (const QByteArray &line : grep.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                grepHits += line.mid(line.lastIndexOf(':') + 1).toLongLong();

        FindResult result;
        findBest = std::min(findBest, timed([&] { result = findInLists(folder, plain, none); }));
        findHits = result.hitCount();
    }

    SearchOptions loose;
    loose.ignoreCase = loose.ignoreWidth = loose.ignoreKana = true;
    // Has no grep run of its own; its time is set against that of the plain grep search.
    const SearchMatcher folded(QStringLiteral("でーた"), loose);
    double foldedBest = 1e9;
    std::size_t foldedHits = 0;
    for (int round = 0; round < runs; ++round) {
        FindResult result;
        foldedBest = std::min(foldedBest, timed([&] { result = findInLists(folder, folded, none); }));
        foldedHits = result.hitCount();
    }

    QFile::remove(patternPath);
    QDir(folder).removeRecursively();

    std::printf("find \"%s\": %.3f s, %zu hits; grep -F -c: %.3f s, %lld lines\n", needle.toUtf8().constData(),
                findBest, findHits, grepBest, qlonglong(grepHits));
    std::printf("find ratio: %.2fx the time of grep -F -c (target at most 2x)\n", findBest / grepBest);
    std::printf("find ignoring case, width and kana: %.3f s, %zu hits (%.2fx the time of grep -F -c)\n", foldedBest,
                foldedHits, foldedBest / grepBest);
    // grep counts lines and the search counts hits. The two can be compared because a record is
    // one line and its name can hold the needle only once.
    if (qint64(findHits) != grepHits) {
        std::fprintf(stderr, "mismatch: %zu hits against grep's %lld\n", findHits, qlonglong(grepHits));
        return 1;
    }
    return 0;
}
