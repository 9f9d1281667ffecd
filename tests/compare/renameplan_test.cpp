/*
 * Puts the rename planner, the runner and the undo file through tables of small cases, mostly
 * against a disk that is no more than a set of names. A case gives rows and the names on the disk;
 * planRenames or planUndo marks the rows and puts those to be made in order, and runRenamePlan
 * carries the plan out through the same services. The disk may change between the two steps, so a
 * ready row can still fail. Undo records written by UndoFile come back from readUndoFile swapped
 * and last first, the form planUndo takes. One test repeats a swap and a chain with real files.
 */
#include "compare/renameplan.h"
#include "listlines.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace zorvik;
using namespace zorvik::test;

namespace {

/// A disk of names only: what is taken, and renames that never replace.
class NameDisk final : public PlatformServices {
public:
    explicit NameDisk(QStringList names) : m_names(names.begin(), names.end()) {}
    bool nameTaken(const QString &path) override { return m_names.contains(path); }
    Status rename(const QString &from, const QString &to) override
    {
        // The source is looked up before the target, so a rename whose source is gone fails as
        // FileNotFound even when its target is taken as well.
        if (!m_names.contains(from))
            return Failure{FailureNumber::FileNotFound, from};
        // A taken target is an error and both names stay as they were. This is what exposes a
        // chain run in the wrong order: with a and b on the disk, a>b fails until b has moved
        // away.
        if (m_names.contains(to))
            return Failure{FailureNumber::Other, to + QStringLiteral(" exists")};
        m_names.remove(from);
        m_names.insert(to);
        // Reached only once the rename is made, so the log holds successes alone, in the order
        // they happened, as "/F/a>/F/b".
        renames << from + QStringLiteral(">") + to;
        return {};
    }
    QStringList names() const
    {
        QStringList out(m_names.begin(), m_names.end());
        out.sort();
        return out;
    }
    QStringList renames;

private:
    // Full paths, with no entries for the folders themselves. Two names clash only when their
    // whole paths are the same text, so /F/c and /G/c can both be there.
    QSet<QString> m_names;
};

/// "a>b" in folder /F, or "G:a>b" in folder /G.
PairRename row(const char *text)
{
    QString t = QString::fromUtf8(text);
    QString folder = QStringLiteral("/F");
    // The first colon ends the folder: "G:b>c" gives the folder /G and leaves "b>c" to be split at
    // the arrow. A file name with a colon in it therefore needs its folder written out.
    if (const qsizetype colon = t.indexOf(QLatin1Char(':')); colon >= 0) {
        folder = QLatin1Char('/') + t.left(colon);
        t = t.mid(colon + 1);
    }
    const qsizetype arrow = t.indexOf(QLatin1Char('>'));
    return {folder, t.left(arrow), t.mid(arrow + 1)};
}

/// Names on the disk, each in folder /F unless it names its own.
QStringList disk(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *name : names) {
        const QString n = QString::fromUtf8(name);
        // A slash anywhere means the name brings its own folder, so "G/b" becomes /G/b while "b"
        // becomes /F/b. Nothing is tidied: "../a" becomes /../a.
        out << (n.contains(QLatin1Char('/')) ? QLatin1Char('/') + n : QStringLiteral("/F/") + n);
    }
    return out;
}

/// An undo file holding these records, as a run writes them.
void writeUndo(const QString &path, std::span<const PairRename> records, bool utf8 = false)
{
    // The UndoFile belongs to this function and is destroyed when it returns, before the caller
    // reads the file's bytes.
    Result<std::unique_ptr<UndoFile>> file = UndoFile::create(path, utf8);
    ASSERT_TRUE(file) << file.failure().reason.toStdString();
    // A failed ASSERT leaves this helper only, not the test that called it, which goes on and
    // fails again when it reads the file.
    ASSERT_TRUE((*file)->append(records));
}

} // namespace

TEST(RenamePlan, MarksEachRowThatCannotBeMade)
{
    using M = RenameMark;
    // Made from a QChar because a NUL inside a plain C string would end it. This is a text of
    // length one, not an empty one, and it goes in front of a refused name below.
    const QString nul = QString(QChar(u'\0'));
    // Each case is a whole plan, since a mark depends on the other rows too. In "a third file into
    // a swap", x>a and b>a both want a, so both are SameTarget; b>a is then not made, b keeps its
    // name, and a>b becomes TargetExists. In "a missing source frees nothing", b is not on the
    // disk, so b>c is SourceMissing and a>b finds its target free.
    const struct {
        const char *what;
        std::vector<PairRename> rows;
        QStringList onDisk;
        std::vector<RenameMark> marks;
        // Indexes into rows, in the order the renames must be made; rows that are not Ready are
        // left out. For the chain a>b, b>c, x>y it is 1, 0, 2: b has to move to c before a can
        // take its name.
        std::vector<std::size_t> order;
    } cases[] = {
        {"a plain rename", {row("a>b")}, disk({"a"}), {M::Ready}, {0}},
        {"the source is missing", {row("a>b")}, disk({}), {M::SourceMissing}, {}},
        {"the target exists", {row("a>b")}, disk({"a", "b"}), {M::TargetExists}, {}},
        {"the same name already", {row("a>a")}, disk({"a"}), {M::Unchanged}, {}},
        {"one file to two names", {row("a>b"), row("a>c")}, disk({"a"}), {M::SameSource, M::SameSource}, {}},
        {"one file to one name twice", {row("a>b"), row("a>b")}, disk({"a"}), {M::Ready, M::Duplicate}, {0}},
        {"a copy of a row that cannot be made", {row("a>b"), row("a>b")}, disk({"a", "b"}),
         {M::TargetExists, M::TargetExists}, {}},
        {"a copy of a missing file's row", {row("a>b"), row("x>y"), row("a>b")}, disk({"x"}),
         {M::SourceMissing, M::Ready, M::SourceMissing}, {1}},
        {"one file kept and renamed", {row("a>a"), row("a>b")}, disk({"a"}), {M::Unchanged, M::SameSource}, {}},
        {"two files to one name", {row("a>c"), row("b>c")}, disk({"a", "b"}), {M::SameTarget, M::SameTarget}, {}},
        {"one name in two folders", {row("F:a>c"), row("G:b>c")}, disk({"a", "G/b"}), {M::Ready, M::Ready}, {0, 1}},
        {"a swap", {row("a>b"), row("b>a")}, disk({"a", "b"}), {M::Cycle, M::Cycle}, {}},
        {"a cycle of three", {row("a>b"), row("b>c"), row("c>a")}, disk({"a", "b", "c"}),
         {M::Cycle, M::Cycle, M::Cycle}, {}},
        {"a chain is made from its end", {row("a>b"), row("b>c"), row("x>y")}, disk({"a", "b", "x"}),
         {M::Ready, M::Ready, M::Ready}, {1, 0, 2}},
        {"a chain whose end is taken", {row("a>b"), row("b>c")}, disk({"a", "b", "c"}),
         {M::TargetExists, M::TargetExists}, {}},
        {"a third file into a swap: two rows to one name", {row("x>a"), row("a>b"), row("b>a")},
         disk({"x", "a", "b"}), {M::SameTarget, M::TargetExists, M::SameTarget}, {}},
        {"a rename into a file that stays", {row("x>a"), row("a>b"), row("a>c")}, disk({"x", "a"}),
         {M::TargetExists, M::SameSource, M::SameSource}, {}},
        {"a missing source frees nothing", {row("a>b"), row("b>c")}, disk({"a"}), {M::Ready, M::SourceMissing}, {0}},
    };
    for (const auto &c : cases) {
        NameDisk names(c.onDisk);
        const RenamePlan plan = planRenames(c.rows, names);
        // Fatal, because the loop below indexes plan.rows by the positions of c.rows.
        ASSERT_EQ(plan.rows.size(), c.rows.size()) << c.what;
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(plan.rows[i].rename, c.rows[i]) << c.what;
            EXPECT_EQ(plan.rows[i].mark, c.marks[i]) << c.what << ", row " << i;
        }
        EXPECT_EQ(plan.order, c.order) << c.what;
        EXPECT_TRUE(names.renames.isEmpty()) << c.what << ": planning renames nothing";
    }

    // These rows go into one plan although many share the source /F/a, so the refusal has to win
    // over marks such as SameSource that the same rows would otherwise earn.
    const std::vector<PairRename> refused = {
        {QStringLiteral("/F"), QStringLiteral("a"), QString()},
        {QStringLiteral("/F"), QStringLiteral("a"), QStringLiteral(".")},
        {QStringLiteral("/F"), QStringLiteral("a"), QStringLiteral("..")},
        {QStringLiteral("/F"), QStringLiteral("a"), QStringLiteral("sub/b")},
        {QStringLiteral("/F"), QStringLiteral("a"), QStringLiteral("/etc/passwd")},
        {QStringLiteral("/F"), QStringLiteral("a"), nul + QStringLiteral("b")},
        {QStringLiteral("/F"), QStringLiteral("../a"), QStringLiteral("b")},
        // A relative folder would be taken from wherever the program runs.
        {QStringLiteral("F"), QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("./F"), QStringLiteral("a"), QStringLiteral("b")},
        {QString(), QStringLiteral("a"), QStringLiteral("b")},
        // Texts an undo file could not hold so that they read back.
        {QStringLiteral("/F"), QStringLiteral("a"), QStringLiteral("x\"y")},
        {QStringLiteral("/F"), QStringLiteral("ab\"c"), QStringLiteral("b")},
        {QStringLiteral("/F\"G"), QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("/F"), QStringLiteral("a"), QString(QChar(0xD800)) + QStringLiteral("b")},
    };
    // The sources with a quote are on the disk as /F/ab"c and /F"G/a, so a missing source cannot
    // be what keeps those rows from being made.
    NameDisk names(disk({"a", "../a", "ab\"c", "F\"G/a"}));
    const RenamePlan plan = planRenames(refused, names);
    for (const PlannedRename &p : plan.rows)
        EXPECT_EQ(p.mark, RenameMark::RefusedName) << p.rename.newName.toStdString();
    // A refused row must not reach the order either, as that is the list of renames to make.
    EXPECT_TRUE(plan.order.empty());
}

TEST(RenamePlan, APairNotKnownToBeTheSameIsRenamedOnlyWhenTicked)
{
    using M = RenameMark;
    using C = PairCertainty;
    // The second value is the user's tick. It turns Unconfirmed into a row that may be made, but
    // DifferentOnDisk stays refused with or without it. The onDisk here is a row's content, not
    // the field of that name in the table below, which holds names.
    const RowContent sure{C::SameByHash}, onDisk{C::SameOnDisk}, unsure{C::Unconfirmed}, taken{C::Unconfirmed, true},
        differs{C::DifferentOnDisk}, differsTicked{C::DifferentOnDisk, true};
    const struct {
        const char *what;
        std::vector<PairRename> rows;
        // Matched to rows by position, one entry for each row.
        std::vector<RowContent> content;
        QStringList onDisk;
        std::vector<RenameMark> marks;
        std::vector<std::size_t> order;
    } cases[] = {
        {"same by hash and on disk are ready", {row("a>b"), row("c>d")}, {sure, onDisk}, disk({"a", "c"}),
         {M::Ready, M::Ready}, {0, 1}},
        {"unconfirmed waits for a tick", {row("a>b"), row("c>d")}, {unsure, taken}, disk({"a", "c"}),
         {M::Unconfirmed, M::Ready}, {1}},
        {"found different, never, ticked or not", {row("a>b"), row("c>d")}, {differs, differsTicked}, disk({"a", "c"}),
         {M::ContentDiffers, M::ContentDiffers}, {}},
        // One base file paired with its true copy and with a file whose CRC-16 agrees by chance.
        {"a row left out stands in no other's way", {row("a>b"), row("a>c")}, {sure, unsure}, disk({"a"}),
         {M::Ready, M::Unconfirmed}, {0}},
        {"ticked, it is an open question again", {row("a>b"), row("a>c")}, {sure, taken}, disk({"a"}),
         {M::SameSource, M::SameSource}, {}},
        {"a chain through a row left out is blocked", {row("a>b"), row("b>c")}, {sure, unsure}, disk({"a", "b"}),
         {M::TargetExists, M::Unconfirmed}, {}},
        {"a chain through a ticked row is made from its end", {row("a>b"), row("b>c")}, {sure, taken},
         disk({"a", "b"}), {M::Ready, M::Ready}, {1, 0}},
    };
    // A row held back for its content takes no part in the clashes but still holds its name. With
    // a>b sure and a>c unconfirmed, a>b is Ready; with a>b sure and b>c unconfirmed, b stays where
    // it is and a>b is TargetExists.
    for (const auto &c : cases) {
        NameDisk names(c.onDisk);
        const RenamePlan plan = planRenames(c.rows, names, c.content);
        std::vector<RenameMark> marks;
        for (const PlannedRename &p : plan.rows)
            marks.push_back(p.mark);
        // The marks are compared as one list, so a wrong number of rows fails here too and a
        // failure shows the whole plan.
        EXPECT_EQ(marks, c.marks) << c.what;
        EXPECT_EQ(plan.order, c.order) << c.what;
        for (std::size_t i = 0; i < plan.rows.size(); ++i)
            EXPECT_EQ(plan.rows[i].content, c.content[i]) << c.what << ": the preview shows each row's content";
    }
    // The exact words are checked, since a change to them would show wherever the marks are
    // printed.
    EXPECT_STREQ(markWord(RenameMark::Unconfirmed), "unconfirmed");
    EXPECT_STREQ(markWord(RenameMark::ContentDiffers), "content-differs");
}

TEST(RenamePlan, ARunMakesTheReadyRowsInOrderAndGoesOnPastAFailure)
{
    // The disk changes between the plan and the run: c goes away.
    NameDisk names(disk({"a", "b", "c", "taken"}));
    // Three rows are ready, to be made in the order 1, 0, 2, because a>b waits for b>bb. The other
    // two are marked: x is not on the disk, and neither is e, whose target is also taken.
    const RenamePlan plan = planRenames({row("a>b"), row("b>bb"), row("c>d"), row("x>y"), row("e>taken")}, names);
    EXPECT_EQ(plan.readyCount(), 3u);
    EXPECT_EQ(plan.markedCount(), 2u);
    ASSERT_TRUE(names.rename(QStringLiteral("/F/c"), QStringLiteral("/F/gone")));
    // The rename that took c away went through the same disk and was logged, so the log is emptied
    // to hold the run's own renames.
    names.renames.clear();

    const RenameRun run = runRenamePlan(plan, names);
    EXPECT_EQ(names.renames, (QStringList{"/F/b>/F/bb", "/F/a>/F/b"}));
    // What was done is listed in the order it was made, not in row order; an undo depends on that
    // order.
    EXPECT_EQ(run.done, (std::vector<PairRename>{row("b>bb"), row("a>b")}));
    ASSERT_EQ(run.failed.size(), 1u);
    // The failure carries the row's index in the plan: 2 is c>d, whose source left after planning.
    EXPECT_EQ(run.failed[0].first, 2u);
    EXPECT_EQ(run.skipped, 2u);
    // One failed row and two skipped ones make three.
    EXPECT_EQ(run.notDone(), 3u);
}

TEST(RenamePlan, AnUndoTellsTheRenamesNeverMadeByTheNamesOnTheDisk)
{
    using M = RenameMark;
    // The run made b→c, then a→b; the undo file gives them back last first.
    const std::vector<PairRename> chain = {row("b>a"), row("c>b")};
    // What counts is which of a row's two names is there. For "killed before either", c is missing
    // and b is there, so c>b has nothing to put back; the b on the disk is then that row's file
    // and not a renamed a, so b>a is Unchanged as well. The lone row b>a on the same disk has no
    // such explanation for b, so it is TargetExists.
    const struct {
        const char *what;
        std::vector<PairRename> back;
        QStringList onDisk;
        std::vector<RenameMark> marks;
    } cases[] = {
        {"both made", chain, disk({"b", "c"}), {M::Ready, M::Ready}},
        {"killed before either, or both put back already", chain, disk({"a", "b"}), {M::Unchanged, M::Unchanged}},
        {"killed between them", chain, disk({"a", "c"}), {M::Unchanged, M::Ready}},
        {"the earlier name made anew after the run", {row("b>a")}, disk({"a", "b"}), {M::TargetExists}},
        {"the renamed file deleted after the run", {row("b>a")}, disk({}), {M::SourceMissing}},
        {"neither name there", {row("b>a"), row("y>x")}, disk({"x"}), {M::SourceMissing, M::Unchanged}},
    };
    for (const auto &c : cases) {
        NameDisk names(c.onDisk);
        const RenamePlan plan = planUndo(c.back, names);
        ASSERT_EQ(plan.rows.size(), c.back.size()) << c.what;
        for (std::size_t i = 0; i < c.back.size(); ++i) {
            EXPECT_EQ(plan.rows[i].rename, c.back[i]) << c.what;
            EXPECT_EQ(plan.rows[i].mark, c.marks[i]) << c.what << ", row " << i;
        }
        const RenameRun run = runRenamePlan(plan, names);
        // Running the plan also tests its order: putting c back to b before b has gone back to a
        // would hit a taken name and be listed as failed.
        EXPECT_TRUE(run.failed.empty()) << c.what;
    }
}

TEST(RenamePlan, ASwapAndAChainOnTheDisk)
{
    TempFolder folder;
    const QString f = folder.path();
    // Each file holds its own first name as its content, so the end of the test can tell which
    // file ended up under which name.
    for (const char *name : {"a", "b", "c", "d"})
        folder.write(QString::fromLatin1(name), QByteArray(name));
    // a and b swap; c takes d's name while d moves on to e.
    const RenamePlan plan = planRenames({{f, "a", "b"}, {f, "b", "a"}, {f, "c", "d"}, {f, "d", "e"}}, systemServices());
    // The two rows of the swap are marked and left alone, while the chain in the same plan is
    // still made.
    EXPECT_EQ(plan.rows[0].mark, RenameMark::Cycle);
    EXPECT_EQ(plan.rows[1].mark, RenameMark::Cycle);
    EXPECT_EQ(plan.rows[2].after, 3u) << "c→d waits for d→e";
    // The row d→e waits for nothing, as no file is called e.
    EXPECT_EQ(plan.rows[3].after, PlannedRename::noRow);
    const RenameRun run = runRenamePlan(plan, systemServices());
    EXPECT_TRUE(run.failed.empty());
    EXPECT_EQ(QDir(f).entryList(QDir::Files, QDir::Name), (QStringList{"a", "b", "d", "e"}));
    // The names alone would not show a lost file. The file now called d must hold "c" and e must
    // hold "d"; a and b keep their own content because the swap was not made.
    for (const auto &[name, content] : {std::pair{"a", "a"}, {"b", "b"}, {"d", "c"}, {"e", "d"}})
        EXPECT_EQ(readAll(f + QLatin1Char('/') + QLatin1String(name)), QByteArray(content)) << name;
}

TEST(UndoFile, NamedBesideTheBaseListWithoutItsSuffix)
{
    // Only a .csv ending is taken off, in either case; .undo stays and gets a second .undo. A dot
    // in a folder's name or at the start of a file's name does not count as a suffix. Number 1 is
    // left out of the name, and later ones go before .undo, as in disc1.2.undo.
    const struct {
        const char *base;
        int number;
        const char *undo;
    } cases[] = {
        {"/lists/disc1.csv", 1, "/lists/disc1.undo"},
        {"/lists/disc1.CSV", 1, "/lists/disc1.undo"},
        {"/lists/disc1", 1, "/lists/disc1.undo"},
        {"/lists.d/disc1", 1, "/lists.d/disc1.undo"},
        {"/lists/.hidden", 1, "/lists/.hidden.undo"},
        {"/lists/disc1.undo", 1, "/lists/disc1.undo.undo"},
        {"/lists/disc1.csv", 2, "/lists/disc1.2.undo"},
        {"/lists/disc1", 12, "/lists/disc1.12.undo"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(undoFilePath(QString::fromUtf8(c.base), c.number), QString::fromUtf8(c.undo)) << c.base;
}

TEST(UndoFile, ReadsBackAsTheRenamesThatPutTheNamesBackLastFirst)
{
    TempFolder folder;
    // Names chosen to strain the format: characters outside ASCII, a space, commas at both ends,
    // and a line break inside a name, which must not be read as the end of a record.
    const std::vector<PairRename> done = {{"/d", "a.txt", "b.txt"}, {"/写真", "写真1.jpg", "旅行 1.jpg"},
                                          {"/d", "c\r\nd", ",e,"}};
    const std::vector<PairRename> back = {{"/d", ",e,", "c\r\nd"}, {"/写真", "旅行 1.jpg", "写真1.jpg"},
                                          {"/d", "b.txt", "a.txt"}};
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "CP932");
        // The two passes use separate names because create refuses one that is there. The c.undo
        // left by the CP932 pass is needed again at the end of the test.
        const QString path = folder.file(utf8 ? QStringLiteral("u.undo") : QStringLiteral("c.undo"));
        writeUndo(path, done, utf8);
        const QByteArray bytes = readAll(path);
        // The UTF-8 file begins with a byte order mark and the CP932 one begins straight with the
        // heading, so each check must hold in one pass and fail in the other.
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF\"ZorvikUndo\",\"before\",\"after\"\r\n"), utf8);
        EXPECT_EQ(bytes.startsWith("\"ZorvikUndo\",\"before\",\"after\"\r\n"), !utf8);
        const Result<std::vector<PairRename>> read = readUndoFile(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, back);

        // A run killed while it wrote a batch: the record cut short is left out.
        for (const qsizetype cut : {1, 3, 8}) {
            // The bytes come off the end, so they hit the record written last, the one whose name
            // holds a line break. Even one missing byte is enough for the record to count as cut
            // short.
            const QString cutPath = folder.write(QStringLiteral("cut.undo"), bytes.left(bytes.size() - cut));
            const Result<std::vector<PairRename>> cutRead = readUndoFile(cutPath);
            ASSERT_TRUE(cutRead) << cut;
            // Reading is last first, so the record lost from the end of the file is the first of
            // back; the other two must still come through in order.
            EXPECT_EQ(*cutRead, std::vector<PairRename>(back.begin() + 1, back.end())) << cut;
        }
    }
    // Only the heading: a run killed before its first batch.
    const QString headingOnly = folder.write(QStringLiteral("h.undo"), "\"ZorvikUndo\",\"before\",\"after\"\r\n");
    ASSERT_TRUE(readUndoFile(headingOnly));
    // Success with no renames, unlike the file of zero bytes below, which lacks the heading and is
    // an error.
    EXPECT_TRUE(readUndoFile(headingOnly)->empty());

    // A list file, or a file that is no list at all, is not taken for an undo file.
    const QString list = folder.write(QStringLiteral("l.csv"), listLine(numberedRecord(1)));
    EXPECT_FALSE(readUndoFile(list));
    EXPECT_FALSE(readUndoFile(folder.write(QStringLiteral("e.undo"), QByteArray())));
    EXPECT_FALSE(readUndoFile(folder.file(QStringLiteral("missing.undo"))));

    // The file is made anew, never over a name that is there, a link least of all.
    const QString outside = folder.write(QStringLiteral("outside"), "outside");
    ASSERT_TRUE(QFile::link(outside, folder.file(QStringLiteral("link.undo"))));
    // The link's name is taken even though it leads elsewhere, and creating through it would write
    // over the file it points to.
    EXPECT_FALSE(UndoFile::create(folder.file(QStringLiteral("link.undo")), false));
    EXPECT_FALSE(UndoFile::create(folder.file(QStringLiteral("c.undo")), false));
    EXPECT_EQ(readAll(outside), QByteArray("outside"));
    Result<std::unique_ptr<UndoFile>> file = UndoFile::create(folder.file(QStringLiteral("n.undo")), false);
    ASSERT_TRUE(file);
    const std::vector<PairRename> quoted = {{"/d", "a\"b", "c"}};
    // The planner refuses names with a quote for the same reason, so append is a second barrier
    // for records that did not come from a plan.
    EXPECT_FALSE((*file)->append(quoted)) << "a quote would end the field";
}
