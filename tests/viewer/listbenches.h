#pragma once

#include "testfiles.h"
#include "viewer/comparelists.h"
#include "viewer/renamefromcomparison.h"
#include "viewerfixtures.h"

#include <QDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

/// The lists and files that the viewer's tests and the command line's tests both run on.
namespace zorvik::test {

/// A list's lines; with `bom`, marked as UTF-8 (short Japanese UTF-8 texts are often valid CP932 too).
inline QByteArray linesOf(const std::vector<ListRecord> &records, bool bom = false)
{
    QByteArray out = bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    for (const ListRecord &r : records)
        out += listLine(r);
    return out;
}

/// Base files on disk, a base list naming them and a compared list of new names.
struct RenameSetup {
    TempFolder folder;
    QString files;
    QString basePath;
    QString comparedPath;

    RenameSetup(const QStringList &onDisk, const std::vector<ListRecord> &base, const std::vector<ListRecord> &compared)
    {
        files = folder.path() + QStringLiteral("/files");
        QDir().mkpath(files);
        for (const QString &name : onDisk)
            folder.write(QStringLiteral("files/") + name, name.toUtf8());
        basePath = folder.write(QStringLiteral("base.csv"), linesOf(base));
        comparedPath = folder.write(QStringLiteral("other.csv"), linesOf(compared));
    }
    QStringList onDisk() const { return QDir(files).entryList(QDir::Files, QDir::Name); }
    ListRecord at(const QString &crc, const QString &name, const QString &folderText = {}) const
    {
        ListRecord r = keyedNamed(crc, QStringLiteral("1KB"), name);
        r.Folder = folderText.isNull() ? files : folderText;
        return r;
    }
};

/// Files on disk, a base list naming them and a compared list of new names, compared in the viewer.
struct RenameBench {
    TempFolder folder;
    QString files;
    QString basePath;
    ScriptedDialogs dialogs;
    InlineWorkRunner runner;
    ViewerState state;
    GridModel grid;
    RecordingSurface surface;
    ScriptedPreview preview;
    ViewerContext context() { return {dialogs, runner, systemServices(), state, grid, surface}; }

    /// `pairs`: base name, new name, each pair of its own content; `onDisk` the files there.
    RenameBench(const QStringList &onDisk, const std::vector<std::pair<QString, QString>> &pairs)
    {
        files = folder.path() + QStringLiteral("/files");
        QDir().mkpath(files);
        for (const QString &name : onDisk)
            folder.write(QStringLiteral("files/") + name, name.toUtf8());
        QByteArray base, other;
        int key = 0;
        for (const auto &[from, to] : pairs) {
            ListRecord b = numberedRecord(key, from, files);
            b.CrcText = QString::number(++key, 16);
            ListRecord o = b;
            o.FileName = to;
            o.Folder = QStringLiteral("/elsewhere");
            base += listLine(b);
            other += listLine(o);
        }
        basePath = folder.write(QStringLiteral("disc.csv"), base);
        const QString otherPath = folder.write(QStringLiteral("other.csv"), other);
        dialogs.answerOpenFile(basePath).answerOpenFile(otherPath);
        ViewerContext c = context();
        EXPECT_TRUE(CompareLists(c));
    }
    QStringList onDisk() const { return QDir(files).entryList(QDir::Files, QDir::Name); }
    QString content(const QString &name) const { return QString::fromUtf8(readAll(files + QLatin1Char('/') + name)); }
    QString undoPath() const { return folder.file(QStringLiteral("disc.undo")); }
    /// The lists have no facts, so every pair is unconfirmed: the rename's rules are tried with each row ticked.
    void rename(bool start, MessageAnswer answer = MessageAnswer::Yes)
    {
        std::vector<std::size_t> every(std::size_t(state.PairCount));
        for (std::size_t r = 0; r < every.size(); ++r)
            every[r] = r;
        preview.tick(std::move(every)).answer(start);
        if (start)
            dialogs.answerMessage(answer);
        ViewerContext c = context();
        RenameFromComparison(c, preview);
    }
    void undo(bool start)
    {
        dialogs.answerOpenFile(undoPath());
        preview.answer(start);
        ViewerContext c = context();
        UndoRenames(c, preview);
    }
    RecordedMessage lastMessage() const { return dialogs.messages().isEmpty() ? RecordedMessage{} : dialogs.messages().last(); }
};

} // namespace zorvik::test
