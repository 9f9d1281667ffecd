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
} // namespace zorvik::cli_text
