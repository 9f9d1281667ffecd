/*
 * Reports the content that several records share across the lists of a folder, or the content a
 * single list holds. findCopies() does the matching; the code here resolves --in to a list index,
 * names the lists that had trouble, and hands the result to printGroups() or printSingles(). Both
 * format their long runs of lines through writeLines(), whose threads only read the shared result
 * and one Shown object. The output is flushed before the counts go to standard error.
 */
#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/listarguments.h"
#include "cli/terminalprogress.h"
#include "copies/copiesacrosslists.h"
#include "listfile/listfiletexts.h"
#include "platform/dialogs.h"
#include "platform/parallel.h"

#include <QFileInfo>

#include <charconv>
#include <string>

namespace zorvik::cli {

namespace {

class CopiesCommand final : public Command {
public:
    CopiesCommand()
        : Command("copies", QStringLiteral("print the files that have copies, or none, across every list of a folder"),
                  "[options] DIR",
                  QStringLiteral(
                      "Reads every list file of DIR (*.csv, any letter case) with its facts file, several at a "
                      "time, and prints every group of two or more records of the same content, on one disc or "
                      "across discs: a group line (number, size, copies, certainty), then a copy line for each "
                      "copy (number, list, folder, name, certainty). Records with hashes are grouped by exact "
                      "size and hash (same-by-hash); records without by CRC and size text (unconfirmed). A "
                      "folder whose files are all copies of one other folder's files is told once by a folder "
                      "line instead. Then the bytes the extra copies hold, by list (extra lines) and by pair of "
                      "lists (extra-pair lines). Empty files are never grouped. Fields are tab-separated and "
                      "escaped as show prints them; the counts go to standard error."),
                  1, 1),
          m_single(QStringList{QStringLiteral("single")},
                   QStringLiteral("Print instead the records whose content no other list holds.")),
          m_in(QStringList{QStringLiteral("in")}, QStringLiteral("Only the records of LIST, a list of DIR."),
               QStringLiteral("LIST"))
    {
        addArgument(QStringLiteral("DIR"), QStringLiteral("the folder of the lists"));
        addOption(m_single);
        addOption(m_in);
    }

private:
    int run(const CommandLine &line) override;

    const QCommandLineOption m_single;
    const QCommandLineOption m_in;
};

CopiesCommand command;

void appendNumber(std::string &out, std::int64_t n)
{
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so 24 always suffice
    // and the error code of to_chars need not be looked at. No terminating zero is written; the
    // returned end pointer bounds the text.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

/// The copies' lines, made block by block on several threads and written in order.
template <typename AppendLine>
void writeLines(std::size_t count, const AppendLine &appendLine)
{
    constexpr std::size_t perBlock = 4096;
    const unsigned workers = workerCount(count, perBlock);
    WorkerPool pool(workers);
    // The blocks are reused round after round, so memory stays bounded however many lines there
    // are. With 4 workers there are 16 blocks and a round covers 65,536 lines: 70,000 lines take
    // one full round, then one of 4,464 lines.
    std::vector<std::string> blocks(workers * 4);
    for (std::size_t from = 0; from < count; from += perBlock * blocks.size()) {
        const std::size_t to = std::min(count, from + perBlock * blocks.size());
        // Rounded up so that a partly filled last block is counted: 4,464 lines make 2 pieces, the
        // second of 368 lines.
        const std::size_t pieces = (to - from + perBlock - 1) / perBlock;
        // Piece b fills blocks[b] and nothing else, so the threads need no lock. appendLine runs
        // on several threads at once and must change nothing but the string it is given.
        forEachPiece(pool, pieces, workers, [&](unsigned, std::size_t first, std::size_t last) {
            for (std::size_t b = first; b < last; ++b) {
                std::string &out = blocks[b];
                out.clear();
                for (std::size_t i = from + b * perBlock; i < std::min(to, from + (b + 1) * perBlock); ++i)
                    appendLine(out, i);
            }
        });
        // Written by the calling thread in block order, so the lines come out as if one thread had
        // made them. Only the pieces of this round are written; later blocks may still hold text
        // of the round before.
        for (std::size_t b = 0; b < pieces; ++b)
            writeOut(blocks[b]);
    }
}

/// What the lines print of a list, its folder and its names.
class Shown {
public:
    // Escapes each path once, as the same path is repeated on many lines; m_paths has the same
    // indexes as result.lists. Only a reference to the result is kept, so the result must outlive
    // this object.
    explicit Shown(const CopiesResult &result) : m_result(result)
    {
        for (const CopiesList &list : result.lists) {
            std::string path;
            appendEscaped(path, list.path.toStdString());
            m_paths.push_back(std::move(path));
        }
    }
    void list(std::string &out, std::uint32_t list) const { out += m_paths[list]; }
    void field(std::string &out, std::uint32_t list, std::uint32_t record, ListField which) const
    {
        appendEscaped(out, m_result.lists[list].store->field(record, which));
    }
    // A negative exact size means that none is known, and the record's own size text is printed
    // instead. Zero counts as known and prints as 0.
    void size(std::string &out, std::int64_t exact, std::uint32_t list, std::uint32_t record) const
    {
        if (exact >= 0)
            appendNumber(out, exact);
        else
            field(out, list, record, ListField::SizeText);
    }
    // Appends three columns, the number of copies, the bytes matched by hash and the unconfirmed
    // bytes. The caller adds the tab before and the line end after.
    void extra(std::string &out, const ExtraBytes &bytes) const
    {
        appendNumber(out, std::int64_t(bytes.copies));
        out += '\t';
        appendNumber(out, bytes.byHashBytes);
        out += '\t';
        appendNumber(out, bytes.unconfirmedBytes);
    }

private:
    const CopiesResult &m_result;
    std::vector<std::string> m_paths;
};

std::string certainty(CopyCertainty c) { return cli_text::certaintyWord(c == CopyCertainty::ByHash).toStdString(); }

// Prints groups with their copies, then folders, extra bytes by list and extra bytes by pair of
// lists. The groups are chosen in a first pass because their printed numbers are positions among
// the chosen ones, which the threads must know before they format a line.
void printGroups(const CopiesResult &result, std::optional<std::uint32_t> in)
{
    const Shown shown(result);
    const std::string byHash = certainty(CopyCertainty::ByHash);
    const std::string unconfirmed = certainty(CopyCertainty::Unconfirmed);
    // The groups shown: two or more copies outside copied folders, one of them in LIST when asked.
    std::vector<std::uint32_t> groups;
    std::size_t copies = 0;
    for (std::size_t g = 0; g < result.groups.size(); ++g) {
        // Copies inside a copied folder are told by the folder line. A group of 5 with 4 of them
        // in copied folders has 1 outside and is dropped; with 3 inside it has 2 outside and is
        // shown.
        const std::size_t outside = result.copiesOutsideFolders(result.groups[g]);
        // Without --in this starts true, and the short circuit below then never reads the empty
        // optional.
        bool inList = !in;
        for (const CopyMember &m : result.membersOf(result.groups[g]))
            inList = inList || m.list == *in;
        if (outside >= 2 && inList) {
            groups.push_back(std::uint32_t(g));
            copies += outside;
        }
    }
    writeLines(groups.size(), [&](std::string &out, std::size_t i) {
        const CopyGroup &group = result.groups[groups[i]];
        const auto members = result.membersOf(group);
        const std::size_t outside = result.copiesOutsideFolders(group);
        // One unconfirmed copy among those printed makes the whole group unconfirmed. Copies in
        // copied folders are passed over, as they get no copy line here.
        const bool allByHash = std::all_of(members.begin(), members.end(), [](const CopyMember &m) {
            return m.inCopiedFolder || m.certainty == CopyCertainty::ByHash;
        });
        out += "group\t";
        appendNumber(out, std::int64_t(i + 1));
        out += '\t';
        // A chosen group has at least two members, so front() exists. Its size text speaks for the
        // group when no exact size is known.
        shown.size(out, group.size, members.front().list, members.front().record);
        out += '\t';
        appendNumber(out, std::int64_t(outside));
        out += '\t';
        out += allByHash ? byHash : unconfirmed;
        out += '\n';
        for (const CopyMember &m : members) {
            if (m.inCopiedFolder)
                continue;
            out += "copy\t";
            // The same number as on the group line, so that a reader of the output can join the
            // copies to their group.
            appendNumber(out, std::int64_t(i + 1));
            out += '\t';
            shown.list(out, m.list);
            out += '\t';
            shown.field(out, m.list, m.record, ListField::Folder);
            out += '\t';
            shown.field(out, m.list, m.record, ListField::FileName);
            out += '\t';
            out += m.certainty == CopyCertainty::ByHash ? byHash : unconfirmed;
            out += '\n';
        }
    });
    std::string out;
    std::size_t folders = 0;
    for (const CopiedFolder &f : result.folders) {
        // With --in a folder is kept when LIST is on either side, as the copy or as the one
        // copied. The number is raised only after this test, so the folder lines run 1, 2, 3
        // without gaps, apart from the group numbers.
        if (in && f.list != *in && f.ofList != *in)
            continue;
        out += "folder\t";
        appendNumber(out, std::int64_t(++folders));
        out += '\t';
        appendNumber(out, f.bytes);
        out += '\t';
        appendNumber(out, f.files);
        out += '\t';
        out += f.certainty == CopyCertainty::ByHash ? byHash : unconfirmed;
        out += '\t';
        shown.list(out, f.list);
        out += '\t';
        shown.field(out, f.list, f.record, ListField::Folder);
        out += '\t';
        shown.list(out, f.ofList);
        out += '\t';
        shown.field(out, f.ofList, f.ofRecord, ListField::Folder);
        out += '\n';
    }
    for (std::size_t l = 0; l < result.extraByList.size(); ++l) {
        // Lists without extra copies get no line.
        if ((in && l != *in) || result.extraByList[l].copies == 0)
            continue;
        out += "extra\t";
        shown.list(out, std::uint32_t(l));
        out += '\t';
        shown.extra(out, result.extraByList[l]);
        out += '\n';
    }
    for (const ExtraPair &pair : result.extraByPair) {
        if (in && pair.keptList != *in && pair.extraList != *in)
            continue;
        out += "extra-pair\t";
        shown.list(out, pair.keptList);
        out += '\t';
        shown.list(out, pair.extraList);
        out += '\t';
        shown.extra(out, pair.bytes);
        out += '\n';
        // The shift binds tighter than the comparison, so the limit is 65,536 bytes. Writing in
        // such portions keeps the text small when there are many pairs; the rest goes out after
        // the loop.
        if (out.size() > 1 << 16) {
            writeOut(out);
            out.clear();
        }
    }
    writeOut(out);
    printer().flush();
    printError(cli_text::copiesCounts(groups.size(), copies, folders, result.unknownContent, result.emptyFiles));
}

void printSingles(const CopiesResult &result, std::optional<std::uint32_t> in)
{
    const Shown shown(result);
    std::span<const SingleCopy> singles(result.singles);
    if (in) {
        // The singles lie in list order: LIST's are one run of them.
        const auto from = std::lower_bound(singles.begin(), singles.end(), *in,
                                           [](const SingleCopy &s, std::uint32_t l) { return s.list < l; });
        // Searching from the lower bound gives the end of the run. For lists 0, 0, 2, 2, 2, 5 and
        // LIST 2 the bounds are 2 and 5, so three records stay; for LIST 3 both are 5 and the span
        // is empty.
        const auto to = std::upper_bound(from, singles.end(), *in,
                                         [](std::uint32_t l, const SingleCopy &s) { return l < s.list; });
        singles = singles.subspan(std::size_t(from - singles.begin()), std::size_t(to - from));
    }
    qint64 bytes = 0;
    // The exact size is used where known, else the value of the size text. A negative value from
    // the text counts as 0, so it cannot lower the total.
    for (const SingleCopy &s : singles)
        bytes += s.size() >= 0 ? s.size()
                             : std::max<qint64>(0, bytesOfSizeText(result.lists[s.list].store->field(
                                                      s.record, ListField::SizeText)));
    writeLines(singles.size(), [&](std::string &out, std::size_t i) {
        const SingleCopy &s = singles[i];
        shown.list(out, s.list);
        out += '\t';
        shown.field(out, s.list, s.record, ListField::Folder);
        out += '\t';
        shown.field(out, s.list, s.record, ListField::FileName);
        out += '\t';
        shown.size(out, s.size(), s.list, s.record);
        out += '\t';
        appendNumber(out, s.copiesInList());
        out += '\n';
    });
    printer().flush();
    // Follows the filter: with --in, only LIST's own records of unknown content are counted.
    const std::size_t unknown = in ? result.lists[*in].unknownContent : result.unknownContent;
    printError(cli_text::singleCounts(singles.size(), bytes, unknown));
}

/// Which of the folder's lists LIST names: the same file, or the name of one of them.
std::optional<std::uint32_t> listNamed(const CopiesResult &result, const QString &name)
{
    const QFileInfo asked(name);
    // The canonical path is empty for a file that does not exist. The test for that below keeps a
    // missing LIST from matching a list that has since vanished, as two empty paths would be
    // equal.
    const QString canonical = asked.canonicalFilePath();
    for (std::size_t l = 0; l < result.lists.size(); ++l) {
        const QFileInfo list(result.lists[l].path);
        if (!canonical.isEmpty() && list.canonicalFilePath() == canonical)
            return std::uint32_t(l);
    }
    // Tried only after no list was the same file, and only for a bare name: a.csv can mean the
    // list of that name in DIR though the current folder has none, while old/a.csv is not cut down
    // to its last part.
    if (!name.contains(QLatin1Char('/')))
        for (std::size_t l = 0; l < result.lists.size(); ++l)
            if (QFileInfo(result.lists[l].path).fileName() == name)
                return std::uint32_t(l);
    return std::nullopt;
}

} // namespace

Command &copiesCommand() { return command; }

int CopiesCommand::run(const CommandLine &line)
{
    const QString folder = line.positional().at(0);
    CopiesResult result;
    {
        // The inner scope ends the progress object before any message or row is printed.
        TerminalProgress progress(QStringLiteral("copies"));
        result = findCopies(folder, progress);
    }
    // Here the search as a whole did not finish, so nothing is printed of it. Without a recorded
    // failure the message names just the folder.
    if (result.end != WorkEnd::Done) {
        printError(line.prefix() + QStringLiteral(": ")
                   + (result.failure ? failureText(folder, *result.failure) : folder));
        return ExitFailed;
    }
    std::optional<std::uint32_t> in;
    // LIST can be resolved only now, as it is matched against the lists the search found.
    if (line.isSet(m_in)) {
        in = listNamed(result, line.value(m_in));
        if (!in)
            return line.usageError(cli_text::notAListOf(line.value(m_in), folder));
    }
    // A list that failed does not stop the report: it is named, the result is still printed, and
    // the exit status alone turns to failure. Ignored facts are reported but leave the status as
    // it is.
    bool whole = true;
    for (const CopiesList &list : result.lists) {
        if (list.facts == FactsState::Ignored)
            printError(line.prefix() + QStringLiteral(": ") + list.path + QStringLiteral(": ") + shownLines(list.factsMessage));
        if (!list.failure)
            continue;
        whole = false;
        printListFailure(line.prefix(), list.path, *list.failure);
    }
    if (line.isSet(m_single))
        printSingles(result, in);
    else
        printGroups(result, in);
    return whole ? ExitOk : ExitFailed;
}

} // namespace zorvik::cli
