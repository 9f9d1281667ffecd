#pragma once

#include "compare/comparetexts.h"
#include "listfile/listlayout.h"
#include "tools/toolstexts.h"

#include <QString>
#include <QStringList>

#include <cstddef>

/// The command line's own words; the write-out's messages come from the core in its words.
namespace zorvik::cli_text {
inline QString programName() { return QStringLiteral("zorvik-cli"); }
inline QString helpHint(const QString &command)
{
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
    return QStringLiteral("argument %1 is not valid UTF-8 and cannot be taken as given: %2").arg(position).arg(shown);
}
/// Standard output could not take what was printed (a full disc, /dev/full).
inline QString writeError(const QString &reason)
{
    return programName() + QStringLiteral(": write error: ") + reason;
}
inline QString emptyListPath() { return QStringLiteral("the list path -o is empty"); }
/// Follows verifyCounts when files were left out as the write-out leaves them out.
inline QString verifyLeftOut(std::size_t leftOut)
{
    return QStringLiteral(", %1 left out (names a list cannot hold)").arg(leftOut);
}
/// A list whose lines are no records of six fields: which line, what the
/// list seems to be, and the conversion that makes it readable.
inline QString otherLayout(const QString &path, const LayoutMismatch &m)
{
    QString text = path + QStringLiteral(": ") + mismatchReason(m);
    switch (m.layout) {
    case ListLayout::Layout108:
        return text + QStringLiteral("; convert it first: zorvik-cli convert --from 1.08 %1, then --from 1.10").arg(path);
    case ListLayout::Layout109:
    case ListLayout::Layout110:
        return text + QStringLiteral("; convert it first: zorvik-cli convert --from 1.10 %1").arg(path);
    case ListLayout::Uneven:
        return text + QStringLiteral(" (a comma or a double quote in a name, or lists of different layouts joined, "
                                     "may have broken it)");
    default: break;
    }
    return text;
}
/// The summary of a verification, after its lines.
inline QString verifyCounts(std::size_t unchanged, std::size_t changed, std::size_t missing, std::size_t added,
                            std::size_t unreadable)
{
    return QStringLiteral("%1 unchanged, %2 changed, %3 missing, %4 new, %5 unreadable")
        .arg(unchanged)
        .arg(changed)
        .arg(missing)
        .arg(added)
        .arg(unreadable);
}
inline QString mergeSummary()
{
    return QStringLiteral("merge every list of a folder into ") + tools_text::mergedListName();
}
inline QString mergeDescription()
{
    return QStringLiteral("Merges every list file of DIR (*.csv in any letter case, in name order) into DIR/")
        + tools_text::mergedListName() + QStringLiteral(", as the main window's merge does.");
}
inline QString compareDescription()
{
    const std::array<QString, 7> headings = comparetexts::pairHeadings();
    return QStringLiteral("Prints the pair rows of two lists as the viewer's comparison shows them, "
                          "tab-separated and escaped as show prints fields: ")
        + QStringList(headings.begin(), headings.end()).join(QStringLiteral(", "))
        + QStringLiteral(". --only-base and --only-other print instead the records of one list that "
                         "pair with none of the other, in the list's field order.");
}
inline QString statsDescription()
{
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
    return QStringLiteral("%1 wants a number of 0 or more, not '%2'").arg(option, value);
}
/// A picture's side out of its range.
inline QString badSide(const QString &option, const QString &value, int largest)
{
    return QStringLiteral("%1 wants a number of pixels from 1 to %2, not '%3'").arg(option).arg(largest).arg(value);
}
inline QString noSuchFolder(const QString &list, const QString &folder)
{
    return QStringLiteral("%1: no folder '%2' in the list").arg(list, folder);
}
} // namespace zorvik::cli_text
