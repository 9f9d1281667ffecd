/*
 * Gives the command line's wording as inline functions, several of which put values into numbered
 * markers. Nothing here prints or keeps state: callers decide which stream a text goes to and join
 * the parts, such as the tails starting with a comma that follow the verification counts. Words
 * that belong to other parts of the program, such as the merged list's name, the pair headings and
 * the layout message, are fetched from there so that both places agree. Exit statuses and output
 * words quoted inside the long descriptions are plain text and have to be kept in step by hand.
 */
#pragma once

#include "compare/comparetexts.h"
#include "platform/dialogs.h"
#include "listfile/listlayout.h"
#include "tools/toolstexts.h"
#include "listfile/listfiletexts.h"

#include <QString>
#include <QStringList>

#include <cstddef>

/// The command line's own words; the write-out's messages come from the core in its words.
namespace zorvik::cli_text {
// Also the start of each command's message prefix and usage line, so a change here shows in all of
// them.
inline QString programName() { return QStringLiteral("zorvik-cli"); }
inline QString helpHint(const QString &command)
{
    // The command comes with the program's name already in front: "zorvik-cli show" gives "Try
    // 'zorvik-cli show --help' for more."
    return QStringLiteral("Try '%1 --help' for more.").arg(command);
}
inline QString helpOption() { return QStringLiteral("Show this help and exit."); }
inline QString versionOption() { return QStringLiteral("Show the program's name and version and exit."); }
inline QString missingArgument(const QString &name) { return QStringLiteral("missing argument %1").arg(name); }
inline QString tooManyArguments(const QString &extra) { return QStringLiteral("unexpected argument '%1'").arg(extra); }
inline QString unknownCommand(const QString &name) { return QStringLiteral("unknown command '%1'").arg(name); }
inline QString noCommand() { return QStringLiteral("no command given"); }
inline QString cannotRead(const QString &what) { return QStringLiteral("cannot read %1").arg(what); }
/// A command-line argument whose bytes are no UTF-8: a path made of it would name another file.
inline QString notUtf8Argument(int position, const QString &shown)
{
    // The shown argument goes in last, so a % and digit inside it stay as they are; put in first,
    // a "%2" in it would be taken for a marker by the next call.
    return QStringLiteral("argument %1 is not valid UTF-8 and cannot be taken as given: %2").arg(position).arg(shown);
}
/// Standard output could not take what was printed (a full disc, /dev/full).
inline QString writeError(const QString &reason)
{
    return programName() + QStringLiteral(": write error: ") + reason;
}
inline QString emptyListPath() { return QStringLiteral("the list path -o is empty"); }
inline QString listPathIsAFolder(const QString &path) { return QStringLiteral("the list path -o names a folder: %1").arg(path); }
inline QString notAFolder(const QString &path) { return QStringLiteral("%1: not a folder").arg(path); }
/// --label given for a drive whose list takes no label (a fixed disk, a network drive).
inline QString labelNotUsed(const QString &driveText)
{
    return QStringLiteral("--label is not used here: the drive is not a removable disc or CD/DVD, its records say %1").arg(driveText);
}
/// Follows verifyCounts when files were left out as the write-out leaves them out.
inline QString verifyLeftOut(std::size_t leftOut)
{
    // Starts with a comma because it is appended to the counts on the same line.
    return QStringLiteral(", %1 left out (names a list cannot hold)").arg(leftOut);
}
/// A list whose lines are no records of six fields, in the viewer's words:
/// what the list seems to be, then the command that converts it where the
/// viewer names its menu item.
inline QString otherLayout(const QString &path, const LayoutMismatch &m)
{
    // The viewer's message separates its lines with '\r'. The cases below keep only what stands
    // before the first one and put a command in place of the rest.
    const QString seen = otherLayoutListMessage(m);
    switch (m.layout) {
    // This layout needs two conversions, and their order matters: first from 1.08, then from 1.10.
    // One arg call fills both %1 markers with the path, and it applies to the second literal only,
    // so the viewer's words are not searched for markers.
    case ListLayout::Layout108:
        return seen.section(QLatin1Char('\r'), 0, 0)
            + QStringLiteral("\r先に zorvik-cli convert --from 1.08 %1、続けて zorvik-cli convert --from 1.10 %1 "
                             "で変換してください。")
                  .arg(path);
    // Both layouts are converted by the same single step, --from 1.10.
    case ListLayout::Layout109:
    case ListLayout::Layout110:
        return seen.section(QLatin1Char('\r'), 0, 0)
            + QStringLiteral("\r先に zorvik-cli convert --from 1.10 %1 で変換してください。").arg(path);
    // Other layouts have no conversion to offer, so the viewer's message is given whole.
    default: break;
    }
    return seen;
}
/// The summary of a verification, after its lines.
inline QString verifyCounts(std::size_t unchanged, std::size_t changed, std::size_t missing, std::size_t added,
                            std::size_t unreadable)
{
    // The five counts share one type, so swapped arguments compile without complaint; the order is
    // that of the words in the text.
    return QStringLiteral("%1 unchanged, %2 changed, %3 missing, %4 new, %5 unreadable")
        .arg(unchanged)
        .arg(changed)
        .arg(missing)
        .arg(added)
        .arg(unreadable);
}
/// Follows verifyCounts: the statuses only a list with facts, or one without, can have.
inline QString verifyFactsCounts(std::size_t textsMatch, std::size_t damaged, std::size_t moved)
{
    // Counts of zero are left out, and each part brings its own leading comma: 0, 2 and 1 give ",
    // 2 damaged, 1 moved", and three zeros give an empty text.
    QString text;
    if (textsMatch > 0)
        text += QStringLiteral(", %1 texts-match").arg(textsMatch);
    if (damaged > 0)
        text += QStringLiteral(", %1 damaged").arg(damaged);
    if (moved > 0)
        text += QStringLiteral(", %1 moved").arg(moved);
    return text;
}
/// --content without hashes to compare the content with.
inline QString verifyNoHashes()
{
    return QStringLiteral("--content: the list has no matching facts file with hashes; content not compared");
}
inline QString sumsSummary() { return QStringLiteral("print the content hashes of a list's files for xxh128sum -c"); }
inline QString sumsDescription()
{
    // The statuses 0, 4 and 3 named at the end are the values of ExitOk, ExitIncomplete and
    // ExitFailed; a change to that enum has to be repeated here.
    return QStringLiteral("Prints one line for each record whose facts file holds a content hash "
                          "(the list was written with CRC): the 32-digit XXH3-128 hash, two spaces and "
                          "the file's path (its folder and name as the list holds them), the form "
                          "xxh128sum prints, so `xxh128sum -c` checks the files against it. Records "
                          "without a hash are counted on standard error. Exit status 0 when every "
                          "record is printed, 4 when some are not, 3 when the list or its facts "
                          "file cannot be used.");
}
inline QString sumsNeedFacts(const QString &list)
{
    // Both markers take the same path: a.csv is reported as having no a.csv.facts.
    return QStringLiteral("%1 has no facts file of its own (%1.facts): write the list again with CRC").arg(list);
}
inline QString sumsNamesWithoutExtensions(const QString &list)
{
    return QStringLiteral("%1 holds names without their extensions: no path to a file can be printed").arg(list);
}
inline QString sumsWithoutHash(std::size_t count)
{
    return QStringLiteral("%1 records have no hash (written without CRC, or unreadable) and are not printed").arg(count);
}
inline QString sumsUnprintable(std::size_t count)
{
    // Counted apart from the records without a hash, since the reason is the name and writing the
    // list again with CRC would not help.
    return QStringLiteral("%1 records name a file with a line break, which xxh128sum cannot read, and are not printed")
        .arg(count);
}
inline QString updateSummary() { return QStringLiteral("update a list in place, reading only new and changed files"); }
inline QString updateDescription()
{
    // The exit statuses are described only by pointing to write, so a change to write's statuses
    // alters what this text promises.
    return QStringLiteral("Scans the folder the list was written from again, with the options its facts "
                          "file records (sub-folders, CRC, ZIP test, label, names with or without "
                          "extensions), reuses the CRC and hash of every file whose exact size and "
                          "modification time are unchanged, reads only new and changed files (archives "
                          "are tested again), and replaces the list and its facts file whole. Prints one "
                          "tab-separated line for each added, changed or removed file: the word, then the "
                          "record's six fields (the new record, the old one for a removed file); the "
                          "counts follow on standard error. A list without a facts file of its own is "
                          "refused: write it again. Exit statuses as write's.");
}
// The order here is added, removed, changed, unchanged, read; it differs from that of
// verifyCounts, which puts unchanged first.
inline QString updateCounts(std::size_t added, std::size_t removed, std::size_t changed, std::size_t unchanged,
                            std::size_t read)
{
    return QStringLiteral("%1 added, %2 removed, %3 changed, %4 unchanged, %5 files read")
        .arg(added)
        .arg(removed)
        .arg(changed)
        .arg(unchanged)
        .arg(read);
}
inline QString mergeSummary()
{
    // The file name comes from the tools' texts, so the help names the same file as they do.
    return QStringLiteral("merge every list of a folder into ") + tools_text::mergedListName();
}
inline QString mergeDescription()
{
    return QStringLiteral("Merges every list file of DIR (*.csv in any letter case, in name order) into DIR/")
        + tools_text::mergedListName() + QStringLiteral(", as the main window's merge does.");
}
inline QString compareDescription()
{
    // The text explains "the last one" as the certainty, so that heading has to stay last in the
    // array. The certainty words quoted below are typed out again and must match those of
    // certaintyWord.
    const std::array<QString, 8> headings = comparetexts::pairHeadings();
    return QStringLiteral("Prints the pair rows of two lists as the viewer's comparison shows them, "
                          "tab-separated and escaped as show prints fields: ")
        + QStringList(headings.begin(), headings.end()).join(QStringLiteral(", "))
        + QStringLiteral(", the last one how sure the pair is: same-by-hash (the facts files beside both "
                         "lists give the same exact size and hash), same-on-disk or different-on-disk "
                         "(--confirm read both files), unconfirmed (only the CRC-16 and the rounded size "
                         "agree). The counts follow on standard error. --only-base and --only-other print "
                         "instead the records of one list that pair with none of the other, in the list's "
                         "field order.");
}
/// A facts file beside a list that is not used.
/// The last column of a pair line.
inline const char *certaintyWord(PairCertainty certainty)
{
    // There is no default case, so a compiler that checks switches over enums can point out an
    // enumerator added later. A value outside the four falls through to the empty word.
    switch (certainty) {
    case PairCertainty::SameByHash: return "same-by-hash";
    case PairCertainty::SameOnDisk: return "same-on-disk";
    case PairCertainty::Unconfirmed: return "unconfirmed";
    case PairCertainty::DifferentOnDisk: return "different-on-disk";
    }
    return "";
}
/// The summary of a comparison, after its lines.
inline QString pairCounts(std::size_t total, const PairCounts &n)
{
    // The total is taken as passed, not summed from the four counts, so the caller has to keep
    // them consistent.
    return QStringLiteral("%1 pairs: %2 same-by-hash, %3 same-on-disk, %4 unconfirmed, %5 different-on-disk")
        .arg(total)
        .arg(n[PairCertainty::SameByHash])
        .arg(n[PairCertainty::SameOnDisk])
        .arg(n[PairCertainty::Unconfirmed])
        .arg(n[PairCertainty::DifferentOnDisk]);
}
/// How sure a copy is, as copies prints it.
inline QString certaintyWord(bool byHash) { return byHash ? QStringLiteral("same-by-hash") : QStringLiteral("unconfirmed"); }
/// The counts of copies, after its lines.
inline QString copiesCounts(std::size_t groups, std::size_t copies, std::size_t folders, std::size_t unknown,
                            std::size_t empty)
{
    // The semicolon splits what was grouped from what was left out: records without CRC or hash,
    // and empty files.
    return QStringLiteral("%1 groups, %2 copies, %3 copied folders; %4 records without CRC or hash, %5 empty files "
                          "not grouped")
        .arg(groups)
        .arg(copies)
        .arg(folders)
        .arg(unknown)
        .arg(empty);
}
/// The counts of copies --single, after its lines.
inline QString singleCounts(std::size_t singles, qint64 bytes, std::size_t unknown)
{
    // The byte sum is 64 bits wide because the sizes of many files together soon pass the
    // 2147483647 an int can hold.
    return QStringLiteral("%1 records held by one list only (%2 bytes); %3 records without CRC or hash not counted")
        .arg(singles)
        .arg(bytes)
        .arg(unknown);
}
inline QString notAListOf(const QString &list, const QString &folder)
{
    // One arg call fills both markers at once, so a list named a%2b.csv keeps its name. With
    // chained calls the folder would be put into it.
    return QStringLiteral("%1 is not a list of %2").arg(list, folder);
}
inline QString statsDescription()
{
    // The word before the first tab tells a reader which kind of line it is, so the words listed
    // here have to match those printed.
    return QStringLiteral(
        "Prints the statistics of a list, one tab-separated line each: files, folders, bytes (exact or "
        "approximate), approximate (the files whose size is only known from a size text in KB, MB or GB), "
        "newest and oldest (date and path), then an extension line for each extension and a folder line for "
        "each folder below the one all files lie in (name, files, bytes, exactness), the largest first, and "
        "a largest line for each of the largest files (bytes, exactness, path). Sizes and dates come from "
        "the facts file beside the list when it belongs to the list, else from the size and date texts.");
}
inline QString treemapDescription()
{
    return QStringLiteral(
        "Draws the treemap of a list: each folder a rectangle holding its subfolders and files, each file a "
        "rectangle whose area is its size, coloured by its extension, with a legend of the extensions on the "
        "right. Rectangles smaller than a pixel are left out.");
}
/// A count option whose value is no number of zero or more.
inline QString badCount(const QString &option, const QString &value)
{
    // The value is the text as typed, not a parsed number, so input such as "ten" is shown back
    // unchanged.
    return QStringLiteral("%1 wants a number of 0 or more, not '%2'").arg(option, value);
}
/// A picture's side out of its range.
inline QString badSide(const QString &option, const QString &value, int largest)
{
    // The typed value goes in last, so a % in it is left alone. With largest 500 and value 0 the
    // text ends "from 1 to 500, not '0'".
    return QStringLiteral("%1 wants a number of pixels from 1 to %2, not '%3'").arg(option).arg(largest).arg(value);
}
inline QString noSuchFolder(const QString &list, const QString &folder)
{
    return QStringLiteral("%1: no folder '%2' in the list").arg(list, folder);
}
} // namespace zorvik::cli_text
