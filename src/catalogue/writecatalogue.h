#pragma once

#include "platform/dialogs.h"
#include "platform/failure.h"
#include "platform/platformservices.h"
#include "platform/progress.h"
#include "platform/texts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zorvik {

/// What the write-out reads from the main window at the moment it starts.
struct CatalogueRequest {
    QString folder;           ///< Dir1's path: written into every record, asked for its drive kind
    QString fileFolder;       ///< File1's folder: where the files are read
    NameList entries;         ///< File1's entries, in the order the list shows them
    /// Raw names of files File1 would list but cannot name (no valid UTF-8).
    QList<QByteArray> unnamableEntries;
    bool oneFileChosen = false;
    int chosenFileIndex = 0;  ///< 0-based; meaningful only while oneFileChosen
    bool crcOutput = false;   ///< Check1
    bool archiveCheck = false; ///< Check2
    /// Combo1 other than "拡張子なし": names are written whole, else less their last four characters.
    bool keepExtensions = true;
    /// "サブフォルダを含む": after the entries, the files of every folder below
    /// File1's folder, under File1's pattern.
    bool includeSubfolders = false;
    QString pattern = QStringLiteral("*.*"); ///< File1's pattern
    /// The bytes a walk is likely to sum (an update's: those its list held),
    /// for a bar that goes by bytes before the files are counted; 0 for none.
    qint64 expectedBytes = 0;
};

/// A file listed although what its contents give (the CRC, the archive test)
/// could not be had: the system would not let it be read.
struct UnreadableFile {
    QString path;
    QString reason; ///< the system's own words
};

/// What became of one write-out, for the window and the command line to act on.
struct CatalogueOutcome {
    /// Nothing chosen: the save dialog was cancelled or gave only spaces.
    /// Done: every record written. Cancelled or failed: no list written, an
    /// earlier one kept whole.
    ActionEnd end = ActionEnd::NothingChosen;
    bool clearOneFileChoice = false; ///< the one-file choice was used up
    int lastSelectedIndex = -1;      ///< the entry the write-out selected last, -1 for none
    int recordsWritten = 0; ///< records of the list written; 0 when none was kept
    int damagedCount = 0;
    /// Archives that could not be read for their test: logged apart from the damaged.
    int unreadableArchiveCount = 0;
    /// Files listed without their CRC (and untested), since they could not be read.
    QList<UnreadableFile> unreadableFiles;
    /// Files a list's text cannot hold (a double quote in the name or the
    /// folder, a name that is no valid UTF-8), left out: raw paths.
    QList<QByteArray> leftOutPaths;
    /// Folders below the catalogued one that could not be read, left out.
    QStringList unreadableFolders;
    std::optional<Failure> failure;
    bool failureShown = false; ///< a message has told the failure already
    QString listPath;
    QString logPath; ///< empty unless a log was written
    /// Why the log is missing although the list was written (Done only).
    std::optional<Failure> logFailure;
    /// Why no facts file lies beside the list although the list was written (Done only).
    std::optional<Failure> factsFailure;
};

/// The texts the write-out shows and writes, in one place for the window, the CLI and tests.
namespace catalogue_text {
inline QString noNameExtension() { return QStringLiteral("拡張子なし"); }
inline QString withNameExtension() { return QStringLiteral("拡張子あり"); }
inline QString labelPrompt() { return QStringLiteral("CD/DVDラベル名を入力してください"); }
inline QString finished() { return QStringLiteral("書き込み終了"); }
/// finished(), and when files were left out, a second line that says how
/// many; folders that could not be read, and files listed without being read,
/// are counted and the first ones named.
QString finishedMessage(qsizetype leftOutCount, const QStringList &unreadableFolders = {},
                        const QStringList &unreadableFiles = {});
/// The progress line of a walk whose total is not known yet: the bytes found so far and the file (or folder).
QString foundSoFar(qint64 bytes, const QString &name);
inline QString stopped() { return QStringLiteral("中断しました"); }
inline QString damagedLineSuffix() { return QStringLiteral("が破損、又は拡張子が違います。"); }
/// The log line of an archive that could not be read: it may well be sound.
inline QString unreadableLineSuffix() { return QStringLiteral("が読み込めません。"); }
/// The count of damaged archives, then that of unreadable ones if any, then
/// where to look: the log, or why it could not be written (`logFailure`).
QString damagedMessage(int damagedCount, int unreadableCount = 0, const QString &logFailure = {},
                       const QString &logPath = {});
/// The log could not be written before the list replaced an earlier one, so neither did.
QString logNotWritten(const QString &reason);
/// The task name of the loop over files.
inline QString writingTask() { return QStringLiteral("書き出し"); }
inline QString unknownDrive() { return QStringLiteral("不明"); }
inline QString driveError() { return QStringLiteral("エラー"); }
/// The pieces of the messages above, in the order they are shown.
inline QString damagedCountSuffix() { return QStringLiteral("個の破損、又は拡張子が違いがあります。"); }
inline QString unreadableArchiveCount() { return QStringLiteral("読み込めないZIPが%1個あります。"); }
inline QString seeTheLog() { return QStringLiteral("詳しくはLOGを参照してください。"); }
/// The same, naming the log written.
inline QString seeTheLogAt(const QString &logPath) { return QStringLiteral("詳しくはLOG（%1）を参照してください。").arg(logPath); }
inline QString logNotWrittenListWritten() { return QStringLiteral("LOGは書き込めませんでした（リストは書き込みました）。"); }
inline QString listKeptForTheLog() { return QStringLiteral("LOGを書き込めないため、リストを書き換えませんでした。"); }
inline QString unreadableFolderCount() { return QStringLiteral("読み込めないフォルダ%1個は除きました。"); }
inline QString unreadFileCount() { return QStringLiteral("読み込めないファイル%1個は中身を読まずに書きました。"); }
inline QString foundSoFarLine() { return QStringLiteral("%1　%2"); }
/// Why a list cannot be updated: it has no facts file of its own.
inline QString updateNeedsFacts(const QString &list)
{
    return QStringLiteral("%1 には詳細情報ファイル（.facts）が無いため更新できません。リストを書き出し直してください。").arg(list);
}
/// Why a list cannot be updated: its facts name no folder (a merged list).
inline QString updateNoFolder(const QString &list)
{
    return QStringLiteral("%1 は一つのフォルダから書き出したリストではないため更新できません。").arg(list);
}
/// The title of the update's work and the name of its action.
inline QString updateTask() { return QStringLiteral("更新"); }
/// The list is in place but its facts file could not be written beside it.
inline QString factsNotWritten() { return QStringLiteral("詳細情報ファイル（.facts）を書き込めませんでした（リストは書き込みました）。"); }
} // namespace catalogue_text

/// Combo1's text as the write-out's flag: only the exact text "拡張子なし" cuts the names.
inline bool keepsExtensions(const QString &comboText) { return comboText != catalogue_text::noNameExtension(); }

/// A folder as the lists show it: absolute, cleaned, no trailing '/' except the root.
QString folderText(const QString &path);

/// The request of a write-out of every file of `folder` under the start
/// pattern, as the main window makes it right after it opened there.
Result<CatalogueRequest> requestForFolder(const QString &folder);

/// The drive text of a drive-type answer; answers 2 and 5 take the typed label instead.
QString driveText(int driveType);
/// True for the answers whose drive text is asked for at the label prompt.
bool asksForLabel(int driveType);

/// Moves the file list's selection to an entry on the write-out's behalf; no click.
using SelectEntry = std::function<void(int index)>;

/// Writes the list file of one folder: save dialog, drive text, entries, one
/// record per file, the damaged-archive log, the closing messages. Prompts and
/// messages run on the caller's thread; the loop over files runs inside
/// `runner`. Shows every message through `dialogs` and nothing else.
/// `selectEntry` runs on the caller's thread once the loop is over, before any
/// closing message, so the list already shows the last entry the loop reached.
/// The list and the log replace earlier files of their names only when
/// written whole; a stop or a failure leaves those as they were. The log is
/// opened and filled before the list replaces anything, so a log that cannot
/// be created keeps the earlier list; should it fail after all once the list
/// is in place (its last write, its sync), the outcome is Done with `logFailure`.
/// A file that cannot be read is listed without its CRC and named.
CatalogueOutcome WriteCatalogue(const CatalogueRequest &request, Dialogs &dialogs, WorkRunner &runner,
                                PlatformServices &services, const SelectEntry &selectEntry = {});

} // namespace zorvik
