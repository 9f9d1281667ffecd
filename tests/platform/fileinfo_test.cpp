/*
 * Checks file name patterns, folder listing and its sort order, file lengths and dates, and
 * renaming that never replaces a target. Apart from the pattern, sorting and pure date cases, the
 * tests work on real files, links and folders in temporary folders, because link handling and
 * error numbers come from the system. Sort orders and dates are also compared over many inputs
 * with plain reference functions defined here. Date tests change the TZ of the whole process
 * through ScopedTimeZone, which puts it back when its scope ends. Each rename test runs once for
 * each of three implementations.
 */
#include "platform/fileinfo.h"

#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvik {
namespace {

using test::readAll;
using test::TempFolder;

/// Sets TZ for one test and puts the old value back afterwards.
class ScopedTimeZone {
public:
    // The old value is read in the initialisers, before set() overwrites it. Whether TZ was set at
    // all is kept apart, because qgetenv gives an empty array both for an unset and for an empty
    // variable.
    explicit ScopedTimeZone(const char *zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ")), m_oldZone(qgetenv("TZ"))
    {
        set(zone);
    }
    // The C library must be told with tzset after the variable is restored, or later tests could
    // still get dates in this test's zone.
    ~ScopedTimeZone()
    {
        if (m_hadZone)
            qputenv("TZ", m_oldZone);
        else
            qunsetenv("TZ");
        ::tzset();
    }
    // May be called again to change zones within one test; the value to restore remains the one
    // from before construction. tzset is needed because localtime_r is not required to look at TZ
    // by itself.
    void set(const char *zone)
    {
        qputenv("TZ", zone);
        ::tzset();
    }

private:
    bool m_hadZone;
    QByteArray m_oldZone;
};

/// The C library's answer without any caching.
QString referenceDate(std::int64_t seconds)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts {};
    // localtime_r gives null when the year does not fit into the tm structure; the answer is then
    // an empty string.
    if (!::localtime_r(&t, &parts))
        return {};
    char buffer[32];
    // tm_year counts from 1900 and tm_mon from 0, so 1 January 2024 is stored as 124, 0 and 1.
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return QString::fromLatin1(buffer);
}

// ---------------------------------------------------------------- patterns

TEST(FilePatternTest, MatchesLikeWindowsFilePatterns)
{
    struct Case {
        const char *name;
        const char *pattern;
        bool expected;
    };
    // "*.*" and "read*.*" accept "readme", so a closing ".*" also stands for no extension at all.
    // "abcbc" against "a*bc" needs the star to grow: taking nothing leaves "bc" over, taking "bc"
    // fits. The long run of a's would keep a matcher busy for very long if it tried each way of
    // sharing it among the stars. The character outside the BMP is two UTF-16 units, yet one "?"
    // must take both.
    const Case cases[] = {
        {"a.txt", "*.txt", true},
        {"a.TXT", "*.txt", true},
        {"Report.Txt", "*.TXT", true},
        {".txt", "*.txt", true},
        {"a.txt.bak", "*.txt", false},
        {"atxt", "*.txt", false},
        {"a.txtx", "*.txt", false},
        {"readme", "*.*", true},
        {"a.b.c", "*.*", true},
        {"readme", "read*.*", true},
        {"readme", "*.txt", false},
        {"a.txt", "*", true},
        {"file1.txt", "file?.txt", true},
        {"file10.txt", "file?.txt", false},
        {"file.txt", "file?.txt", false},
        {"ac", "a*c", true},
        {"abcbc", "a*bc", true},
        {"abcbd", "a*bc", false},
        {"aXbXc", "*b*c", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
        {"a", "?", true},
        {"ab", "?", false},
        {"", "?", false},
        {"x", "", false},
        {"ファイル.TXT", "*.txt", true},
        {"ＡＢＣ.txt", "ａｂｃ.*", true},       // full-width letters fold too
        {"\xF0\x9F\x98\x80.txt", "?.txt", true}, // one character outside the BMP
        {"ÄRGER.doc", "är*", true},
        {"a.CSV", "*.csv", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(matchesFilePattern(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.expected)
            << c.name << " / " << c.pattern;
    }
}

TEST(FilePatternTest, SeveralPatternsSeparatedBySemicolons)
{
    struct Case {
        const char *name;
        const char *patterns;
        bool expected;
    };
    // Empty pieces between semicolons are dropped before matching. "*.txt;" therefore still
    // refuses a.pdf, while "" and ";" leave no pattern and accept every name. This differs from
    // matchesFilePattern, where an empty pattern does not match "x".
    const Case cases[] = {
        {"a.doc", "*.txt;*.doc", true},
        {"a.txt", "*.txt;*.doc", true},
        {"a.pdf", "*.txt;*.doc", false},
        {"a.doc", "*.txt; *.doc", true}, // spaces around a pattern are dropped
        {"a.txt", "*.txt;", true},
        {"a.pdf", "*.txt;", false},
        {"a.pdf", "", true}, // no pattern at all: no filter
        {"a.pdf", ";", true},
        {"readme", "*.*", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(matchesFilePatterns(QString::fromUtf8(c.name), QString::fromUtf8(c.patterns)), c.expected)
            << c.name << " / " << c.patterns;
    }
}

// ---------------------------------------------------------------- listing

class FolderListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A name ending in a slash makes only a folder; the others become files, with folders made
        // on the way. Pairs such as b.txt and B.txt need a file system that tells upper from lower
        // case.
        for (const char *name : {"b.txt", "B.txt", "a.TXT", "A.txt", "c.doc", "readme", "_under.txt", ".hidden",
                                 ".hidden.txt", "sub/inner.txt", "Sub2/x", ".hiddendir/x", "empty/"}) {
            const QString n = QString::fromLatin1(name);
            if (n.endsWith(QLatin1Char('/')))
                QDir().mkpath(m_folder.file(n));
            else
                m_folder.write(n, "x");
        }
        // The link targets are relative and are resolved from the folder holding the link, so
        // "c.doc" means the file beside it.
        ASSERT_TRUE(QFile::link(QStringLiteral("c.doc"), m_folder.file(QStringLiteral("link.txt"))));
        ASSERT_TRUE(QFile::link(QStringLiteral("sub"), m_folder.file(QStringLiteral("dirlink"))));
        // The dangling link and the pipe below have names that fit *.txt, so the lists must leave
        // them out by what they are. The pipe may not be opened to find out, since opening it for
        // reading would wait for a writer.
        ASSERT_TRUE(QFile::link(QStringLiteral("nowhere"), m_folder.file(QStringLiteral("broken.txt"))));
        ASSERT_EQ(::mkfifo(QFile::encodeName(m_folder.file(QStringLiteral("pipe.txt"))).constData(), 0600), 0);
    }

    TempFolder m_folder;
};

TEST_F(FolderListingTest, ListsRegularFilesAndLinksToThemInCaseInsensitiveOrder)
{
    const Result<QStringList> all = listFolderFiles(m_folder.path(), QStringLiteral("*.*"));
    ASSERT_TRUE(all.ok()) << all.failure().reason.toStdString();
    // Case-folded order, ties by exact name; '_' folds before the letters.
    EXPECT_EQ(*all, (QStringList{"_under.txt", "A.txt", "a.TXT", "B.txt", "b.txt", "c.doc", "link.txt", "readme"}));

    const Result<QStringList> texts = listFolderFiles(m_folder.path(), QStringLiteral("*.TXT"));
    ASSERT_TRUE(texts.ok());
    // link.txt is matched by its own name, although it leads to c.doc. The hidden .hidden.txt is
    // left out even though it fits the pattern.
    EXPECT_EQ(*texts, (QStringList{"_under.txt", "A.txt", "a.TXT", "B.txt", "b.txt", "link.txt"}));

    const Result<QStringList> several = listFolderFiles(m_folder.path(), QStringLiteral("*.doc;read*"));
    ASSERT_TRUE(several.ok());
    EXPECT_EQ(*several, (QStringList{"c.doc", "readme"}));

    // Nothing matching is a success with an empty list; failures are kept for folders that cannot
    // be read.
    const Result<QStringList> none = listFolderFiles(m_folder.path(), QStringLiteral("*.pdf"));
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->isEmpty());
}

TEST_F(FolderListingTest, ListsSubFoldersAndLinksToThem)
{
    const Result<QStringList> folders = listSubFolders(m_folder.path());
    ASSERT_TRUE(folders.ok());
    // Links to folders are listed here, unlike in readFolderContents below. The hidden .hiddendir
    // is left out.
    EXPECT_EQ(*folders, (QStringList{"dirlink", "empty", "sub", "Sub2"}));
}

TEST_F(FolderListingTest, RootStyleFolderPathWorks)
{
    // The extra slash gives a path starting with "//", which Linux resolves like a single slash.
    const Result<QStringList> files = listFolderFiles(QLatin1Char('/') + m_folder.path(), QStringLiteral("c*"));
    ASSERT_TRUE(files.ok());
    EXPECT_EQ(*files, QStringList{QStringLiteral("c.doc")});
}

TEST_F(FolderListingTest, NonAsciiNamesRoundTrip)
{
    const QString name = QStringLiteral("日本語ファイル.TXT");
    m_folder.write(QStringLiteral("j/") + name, "x");
    const Result<QStringList> files = listFolderFiles(m_folder.file(QStringLiteral("j")), QStringLiteral("*.txt"));
    ASSERT_TRUE(files.ok());
    ASSERT_EQ(*files, QStringList{name});
    // The name from the list must lead back to the file, which fails if decoding and encoding it
    // are not exact inverses.
    EXPECT_TRUE(fileFacts(joinPath(m_folder.file(QStringLiteral("j")), files->first())).ok());
}

TEST_F(FolderListingTest, NamesThatAreNoUtf8AreLeftOut)
{
    // CP932 bytes of 表.txt and a folder 表: decoded they hold U+FFFD and name nothing.
    const QString folder = m_folder.file(QStringLiteral("raw"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // 0x95 cannot begin a UTF-8 character, so the name is invalid. The plain system calls below
    // are used because a QString could not carry these bytes to the file system unchanged.
    const QByteArray raw = QFile::encodeName(folder) + "/\x95\x5c";
    const int fd = ::open((raw + ".txt").constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::mkdir(raw.constData(), 0700), 0);
    // The valid entries beside the raw ones show that a name that cannot be decoded is skipped and
    // does not make the whole listing fail.
    m_folder.write(QStringLiteral("raw/ok.txt"), "x");
    ASSERT_TRUE(QDir().mkpath(m_folder.file(QStringLiteral("raw/okdir"))));

    const Result<QStringList> files = listFolderFiles(folder, QStringLiteral("*.*"));
    ASSERT_TRUE(files.ok());
    EXPECT_EQ(*files, QStringList{QStringLiteral("ok.txt")});
    const Result<QStringList> folders = listSubFolders(folder);
    ASSERT_TRUE(folders.ok());
    EXPECT_EQ(*folders, QStringList{QStringLiteral("okdir")});
}

/// The order the lists have always had: folded texts compared as UTF-16, ties by exact name.
QStringList referenceOrder(QStringList names)
{
    // b.txt and B.txt both fold to "b.txt", so the first comparison gives 0 and the exact names
    // decide: B is 0x42 and b is 0x62, so B.txt comes first. Comparing QStringViews goes by UTF-16
    // unit and not by locale, which keeps the order the same on every machine.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int byKey = QStringView(a.toCaseFolded()).compare(QStringView(b.toCaseFolded()));
        return byKey != 0 ? byKey < 0 : QStringView(a).compare(QStringView(b)) < 0;
    });
    return names;
}

TEST(NameListTest, SortsExactlyAsFoldedUtf16TextsWithTiesByExactName)
{
    // Kelvin sign and long s fold to ASCII letters; U+E000 and U+FF21 sort
    // after a surrogate pair in UTF-16 but before it by code point; ß, Σ/σ/ς
    // and full-width letters fold; equal folds fall back to the exact name.
    const QStringList names{
        QStringLiteral("b.txt"), QStringLiteral("B.txt"), QStringLiteral("a"), QStringLiteral("A"),
        QStringLiteral("_x"), QStringLiteral("\u212Aelvin"), QStringLiteral("kelvin"), QStringLiteral("Kelvin"),
        QStringLiteral("\u017Fs"), QStringLiteral("ss"), QStringLiteral("\u00DF"), QStringLiteral("\uE000"),
        QStringLiteral("\uFF21"), QStringLiteral("\uFF41"), QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600a"),
        QStringLiteral("\u03A3"), QStringLiteral("\u03C3"), QStringLiteral("\u03C2"), QStringLiteral("日本"),
        QStringLiteral("ab"), QStringLiteral("a b"), QStringLiteral("Ab"), QStringLiteral("\u00C9t\u00E9"),
        QStringLiteral("\u00E9t\u00E9"), QStringLiteral("z"), QStringLiteral("Z1"), QStringLiteral("[")};
    NameList list(names);
    list.sortByName();
    EXPECT_EQ(list.toStringList(), referenceOrder(names));

    // Many names across several blocks of the arena keep their bytes.
    QStringList many;
    // 7919 shares no factor with 120000, so each number from 0 to 119999 occurs once, in scattered
    // order; i = 1 gives "fName7919.txt". The largest product, 950272081, still fits into an int.
    // As no two names fold alike, this part tests bulk and order, not ties.
    for (int i = 0; i < 120000; ++i)
        many.append(QStringLiteral("%1Name%2.%3").arg(i % 7 ? "f" : "F").arg(i * 7919 % 120000).arg(i % 3 ? "txt" : "TXT"));
    NameList big(many);
    big.sortByName();
    EXPECT_EQ(big.toStringList(), referenceOrder(many));
    // An index before the start or at the end gives an empty string.
    EXPECT_EQ(big.value(-1), QString());
    EXPECT_EQ(big.value(big.size()), QString());
}

TEST_F(FolderListingTest, FolderContentsForAWalkLeaveOutHiddenEntriesAndLinksToFolders)
{
    // This link leads from sub back to its parent, the kind that would send a walk round in
    // circles if folders behind links were entered.
    ASSERT_TRUE(QFile::link(QStringLiteral(".."), m_folder.file(QStringLiteral("sub/up"))));
    const int fd = ::open(QFile::encodeName(m_folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The descriptor is read twice and closed by the test, so the function must neither close it
    // nor depend on where an earlier read left off. The second call passes false and expects no
    // files, even though "*.*" would match them.
    const Result<FolderContents> contents = readFolderContents(fd, m_folder.path(), QStringLiteral("*.txt"));
    const Result<FolderContents> foldersOnly = readFolderContents(fd, m_folder.path(), QStringLiteral("*.*"), false);
    ::close(fd);
    ASSERT_TRUE(contents.ok()) << contents.failure().reason.toStdString();
    // Links to files are files, as in the file list; links to folders are not walked.
    EXPECT_EQ(contents->files.toStringList(),
              (QStringList{"_under.txt", "A.txt", "a.TXT", "B.txt", "b.txt", "link.txt"}));
    // The pattern is for files only: none of these folders fits *.txt. dirlink is missing because
    // it is a link.
    EXPECT_EQ(contents->folders.toStringList(), (QStringList{"empty", "sub", "Sub2"}));
    ASSERT_TRUE(foldersOnly.ok());
    EXPECT_TRUE(foldersOnly->files.isEmpty());
    EXPECT_EQ(foldersOnly->folders.toStringList(), (QStringList{"empty", "sub", "Sub2"}));
}

TEST(FolderListingErrorsTest, UnreadableFoldersGiveFailures)
{
    TempFolder folder;
    const Result<QStringList> missing = listFolderFiles(folder.file(QStringLiteral("gone")), QStringLiteral("*.*"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.failure().number, FailureNumber::FileNotFound);
    EXPECT_FALSE(listSubFolders(folder.file(QStringLiteral("gone"))).ok());

    const QString file = folder.write(QStringLiteral("plain"), "x");
    const Result<QStringList> notFolder = listFolderFiles(file, QStringLiteral("*.*"));
    ASSERT_FALSE(notFolder.ok());
    EXPECT_EQ(notFolder.failure().number, FailureNumber::FileNotFound); // ENOTDIR

    // Permission bits do not stop root, so the locked folder below would be readable and the check
    // would mean nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder (the test runner found no ordinary user to run as)";
    const QString locked = folder.file(QStringLiteral("locked"));
    QDir().mkpath(locked);
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    // The result is kept and the mode is put back before anything is asserted; a failing assertion
    // would otherwise leave behind a folder that an ordinary user cannot read or clear.
    const Result<QStringList> denied = listFolderFiles(locked, QStringLiteral("*.*"));
    ::chmod(QFile::encodeName(locked).constData(), 0700);
    ASSERT_FALSE(denied.ok());
    EXPECT_EQ(denied.failure().number, FailureNumber::Other);
}

// ---------------------------------------------------------------- facts and dates

TEST(FileFactsTest, LengthFollowsLinksAndFailuresAreMapped)
{
    TempFolder folder;
    const QString file = folder.write(QStringLiteral("five"), "12345");
    const Result<FileFacts> facts = fileFacts(file);
    ASSERT_TRUE(facts.ok());
    EXPECT_EQ(facts->length, 5);
    EXPECT_EQ(facts->dateText.size(), 10);

    ASSERT_TRUE(QFile::link(file, folder.file(QStringLiteral("link"))));
    // Without following the link, the length would be that of the path stored in it and not the 5
    // bytes of the file.
    const Result<FileFacts> linked = fileFacts(folder.file(QStringLiteral("link")));
    ASSERT_TRUE(linked.ok());
    EXPECT_EQ(linked->length, 5);

    const Result<FileFacts> missing = fileFacts(folder.file(QStringLiteral("gone")));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.failure().number, FailureNumber::FileNotFound);

    // A path below a plain file fails with ENOTDIR, which counts as not found just like a missing
    // name.
    const Result<FileFacts> dangling = fileFacts(folder.write(QStringLiteral("x"), "") + QStringLiteral("/below"));
    ASSERT_FALSE(dangling.ok());
    EXPECT_EQ(dangling.failure().number, FailureNumber::FileNotFound);

    // Asking the system about a folder succeeds, so this refusal has to come from a check on the
    // kind of entry.
    const Result<FileFacts> directory = fileFacts(folder.path());
    ASSERT_FALSE(directory.ok());
    EXPECT_EQ(directory.failure().number, FailureNumber::Other);
}

TEST(FileFactsTest, LengthBeyondFourGibibytes)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("sparse"));
    // This is 5368709127 bytes. Cut to 32 bits it would read 1073741831, so a narrow type anywhere
    // on the way shows up.
    const std::int64_t length = (std::int64_t{5} << 30) + 7;
    {
        // The inner scope closes the file before its size is asked for.
        QFile sparse(path);
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        if (!sparse.resize(length))
            GTEST_SKIP() << "the temporary file system takes no file of 5 GiB";
    }
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    // st_blocks counts units of 512 bytes. More than 64 MiB in use means that the file system
    // really allocated the space, so the file is removed at once and the test skipped.
    if (status.st_blocks * 512 > (std::int64_t{64} << 20)) {
        QFile::remove(path);
        GTEST_SKIP() << "the temporary file system has no sparse files";
    }
    const Result<FileFacts> facts = fileFacts(path);
    ASSERT_TRUE(facts.ok());
    EXPECT_EQ(facts->length, length);
}

TEST(FileFactsTest, DateIsTheLocalDateOfTheModificationTime)
{
    TempFolder folder;
    folder.write(QStringLiteral("f"), "x");
    folder.touch(QStringLiteral("f"), 1704036600); // 2023-12-31 15:30 UTC
    // In POSIX zone rules the sign is turned round: "JST-9" is nine hours ahead of UTC. 15:30 on
    // 31 December thus becomes 00:30 on 1 January, so the same file has two dates in the two
    // zones.
    ScopedTimeZone zone("JST-9");
    const Result<FileFacts> tokyo = fileFacts(folder.file(QStringLiteral("f")));
    ASSERT_TRUE(tokyo.ok());
    EXPECT_EQ(tokyo->dateText, QStringLiteral("2024/01/01"));
    zone.set("UTC0");
    const Result<FileFacts> utc = fileFacts(folder.file(QStringLiteral("f")));
    ASSERT_TRUE(utc.ok());
    EXPECT_EQ(utc->dateText, QStringLiteral("2023/12/31")); // the zone change is not hidden by the cache
}

TEST(LocalDateTest, FixedDatesFarFromTheEpoch)
{
    ScopedTimeZone zone("UTC0");
    struct Case {
        std::int64_t seconds;
        const char *expected;
    };
    // Second -1 must fall on the day before the epoch; a division by 86400 that rounds towards
    // zero would give 1970/01/01. The LL suffix keeps the 300-year product, -9460800000, out of
    // 32-bit arithmetic. The two values around 2147483647 lie on either side of the signed 32-bit
    // limit, and the last row is the final second with a four-digit year.
    const Case cases[] = {
        {0, "1970/01/01"},
        {-1, "1969/12/31"},
        {-1000000000, "1938/04/24"},
        {-86400LL * 365 * 300, "1670/03/14"},
        {2147483647, "2038/01/19"},
        {2147483648LL, "2038/01/19"},
        {4102444800LL, "2100/01/01"},
        {253402300799LL, "9999/12/31"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(localDateText(c.seconds), QString::fromLatin1(c.expected)) << c.seconds;
    zone.set("JST-9");
    // One second before the epoch is 08:59:59 on 1 January 1970 in this zone, so the day limit has
    // to move with the offset.
    EXPECT_EQ(localDateText(-1), QStringLiteral("1970/01/01"));
    EXPECT_EQ(localDateText(2147483647), QStringLiteral("2038/01/19"));
}

TEST(LocalDateTest, AgreesWithTheCLibraryAcrossClockChanges)
{
    // POSIX rules, so no time-zone database is needed: New York; a zone whose
    // clocks change at midnight (once Sao Paulo's rule); one whose clocks go
    // back from 00:30 to 23:30, so the date steps back for half an hour.
    const char *zones[] = {"EST5EDT,M3.2.0,M11.1.0", "<-03>3<-02>,M11.1.0/0,M2.3.0/0",
                           "XST0XDT,M3.2.0,M11.1.0/0:30", "JST-9", "<+0545>-5:45"};
    // Around each year's changes, both directions of walking, ten-minute steps.
    const std::int64_t starts[] = {1615420800, 1636070400, 1541030400, 1550188800, -1000000000, 4102444800LL};
    // The starting zone hardly matters, as the loop sets each rule in turn; the object is here to
    // save the old TZ and restore it even when an ASSERT leaves the test early.
    ScopedTimeZone zone("UTC0");
    for (const char *rule : zones) {
        zone.set(rule);
        for (const std::int64_t start : starts) {
            // Steps of 599 and 601 seconds drift against the clock, so the samples do not keep
            // hitting the same minutes. Walking up and then down crosses each day limit from both
            // sides, which catches a remembered day that is checked at one end only.
            for (std::int64_t t = start; t < start + 5 * 86400; t += 599)
                ASSERT_EQ(localDateText(t), referenceDate(t)) << rule << " at " << t;
            for (std::int64_t t = start + 5 * 86400; t > start; t -= 601)
                ASSERT_EQ(localDateText(t), referenceDate(t)) << rule << " at " << t;
        }
    }
}

// ---------------------------------------------------------------- rename

using RenameFunction = Status (*)(const QString &, const QString &);

class RenameTest : public ::testing::TestWithParam<RenameFunction> {
protected:
    // Calls the implementation the current run was given, so the test bodies are the same for all
    // three.
    Status rename(const QString &from, const QString &to) const { return GetParam()(from, to); }
    TempFolder m_folder;
};

TEST_P(RenameTest, RenamesAndNeverReplaces)
{
    const QString a = m_folder.write(QStringLiteral("a.txt"), "first");
    const QString b = m_folder.file(QStringLiteral("b.txt"));
    ASSERT_TRUE(rename(a, b).ok());
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(readAll(b), QByteArray("first"));

    const QString c = m_folder.write(QStringLiteral("c.txt"), "second");
    // The target exists, so the call must fail with both files unchanged. A plain POSIX rename
    // would silently replace b.
    const Status clash = rename(c, b);
    ASSERT_FALSE(clash.ok());
    EXPECT_EQ(clash.failure().number, FailureNumber::Other);
    EXPECT_EQ(readAll(b), QByteArray("first"));
    EXPECT_EQ(readAll(c), QByteArray("second"));

    // Renaming a file to itself fails as well, since the target exists. The content is checked
    // because tidying up the target after the failure would delete the only copy.
    const Status self = rename(c, c);
    ASSERT_FALSE(self.ok());
    EXPECT_EQ(readAll(c), QByteArray("second"));
}

TEST_P(RenameTest, ALinkIsRenamedItselfAndNeverReplacedNorFollowedAsTarget)
{
    TempFolder outside;
    const QString file = outside.write(QStringLiteral("kept.txt"), "outside");
    const QString a = m_folder.write(QStringLiteral("a.txt"), "a");
    const QString toFile = m_folder.file(QStringLiteral("to-file"));
    const QString dangling = m_folder.file(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(file, toFile));
    ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("none")), dangling));
    // A dangling link looks absent to a check that follows links, so the target must be tested as
    // a directory entry of its own.
    for (const QString &target : {toFile, dangling}) {
        EXPECT_FALSE(rename(a, target).ok()) << target.toStdString();
        EXPECT_EQ(readAll(a), QByteArray("a"));
    }
    EXPECT_EQ(QFileInfo(toFile).symLinkTarget(), file);
    EXPECT_EQ(QFileInfo(dangling).symLinkTarget(), outside.file(QStringLiteral("none")));
    EXPECT_FALSE(QFile::exists(outside.file(QStringLiteral("none")))) << "the dangling link was not followed";
    EXPECT_EQ(readAll(file), QByteArray("outside"));

    // A link as the source: the link moves, the file it leads to stays.
    const QString moved = m_folder.file(QStringLiteral("moved"));
    ASSERT_TRUE(rename(toFile, moved).ok());
    EXPECT_EQ(QFileInfo(moved).symLinkTarget(), file);
    EXPECT_EQ(readAll(file), QByteArray("outside"));
    // Only kept.txt may be left outside: nothing was moved there, and nothing was created through
    // a link.
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files), QStringList{"kept.txt"});
}

TEST_P(RenameTest, MissingSourceIsFileNotFound)
{
    const Status missing = rename(m_folder.file(QStringLiteral("gone")), m_folder.file(QStringLiteral("new")));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.failure().number, FailureNumber::FileNotFound);
    // A failed rename must leave nothing under the new name, not even an empty file made to
    // reserve it.
    EXPECT_FALSE(QFile::exists(m_folder.file(QStringLiteral("new"))));
}

TEST_P(RenameTest, MissingTargetFolderIsNotFileNotFound)
{
    const QString a = m_folder.write(QStringLiteral("a"), "kept");
    // The system reports ENOENT for a missing source and for a missing target folder alike. Here
    // the source exists, so the failure has to be told apart and reported as Other.
    const Status status = rename(a, m_folder.file(QStringLiteral("nofolder/b")));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.failure().number, FailureNumber::Other);
    EXPECT_EQ(readAll(a), QByteArray("kept"));
}

TEST_P(RenameTest, RootStyleDoubleSlashPathWorks)
{
    const QString a = m_folder.write(QStringLiteral("a"), "x");
    // mid(1) drops the leading slash, and joining the rest to "/" puts back two. Paths made by
    // joining onto the root folder have this shape.
    const QString from = joinPath(QStringLiteral("/"), a.mid(1)); // "//tmp/..."
    ASSERT_TRUE(from.startsWith(QStringLiteral("//")));
    const QString to = joinPath(QStringLiteral("/"), m_folder.file(QStringLiteral("b")).mid(1));
    ASSERT_TRUE(rename(from, to).ok());
    EXPECT_EQ(readAll(m_folder.file(QStringLiteral("b"))), QByteArray("x"));
}

std::string renameWayName(const ::testing::TestParamInfo<RenameFunction> &info)
{
    // The index follows the order of the functions in the Values list below, so both lists must be
    // kept in the same order and at the same length. gtest accepts only letters, digits and
    // underscores in these names.
    const char *names[] = {"NoReplaceFlag", "HardLink", "Placeholder"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(EveryWay, RenameTest,
                         ::testing::Values(&renameNoReplace, &detail::renameByLink, &detail::renameByPlaceholder),
                         renameWayName);

} // namespace
} // namespace zorvik
