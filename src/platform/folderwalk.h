#pragma once

#include "platform/fileinfo.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace zorvik {

/// A folder met on a walk below a top folder: where it is read, its Folder as
/// a list holds it, and whether a list can hold that Folder (a folder whose
/// name, or whose parent's, holds a double quote or bytes that are no UTF-8
/// cannot).
struct WalkedFolder {
    QByteArray rawPath;
    QString text;
    bool writable = true;
};

/// Walks the folders below `top` depth first, each folder's sub-folders in
/// the order `topFolders` and every `visit` give them, as the write-out lists
/// a tree. `joinRaw` and `joinText` make a folder's path and text from its
/// parent's and its name. `visit(folder)` reads the folder and gives its own
/// sub-folders (none for a folder it could not read), or nothing to end the
/// walk; the walk then gives false.
template <typename JoinRaw, typename JoinText, typename Visit>
bool walkFolders(WalkedFolder top, NameList topFolders, const JoinRaw &joinRaw, const JoinText &joinText,
                 const Visit &visit)
{
    struct Frame {
        WalkedFolder folder;
        NameList folders;
        qsizetype next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({std::move(top), std::move(topFolders)});
    while (!stack.empty()) {
        Frame &parent = stack.back();
        if (parent.next == parent.folders.size()) {
            stack.pop_back();
            continue;
        }
        const char *rawName = parent.folders.raw(parent.next++);
        const QString name = QFile::decodeName(rawName);
        WalkedFolder child{joinRaw(parent.folder.rawPath, QByteArray(rawName)), joinText(parent.folder.text, name),
                           parent.folder.writable && !name.contains(QLatin1Char('"')) && isNamable(rawName)};
        // `parent` may move with the push below.
        std::optional<NameList> below = visit(std::as_const(child));
        if (!below)
            return false;
        stack.push_back({std::move(child), std::move(*below)});
    }
    return true;
}

} // namespace zorvik
