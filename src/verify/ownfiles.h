#pragma once

#include <QSet>
#include <QString>

namespace zorvik {

/// The list file and the files the program writes beside it: its damage log
/// (its path less its last four characters, then ".log", or its whole path
/// then ".log"), its renames' undo file and its facts file. None of them is a file the list
/// should have named.
class OwnFiles {
public:
    explicit OwnFiles(const QString &listPath);

    /// True when `name` in `folder` is one of them.
    bool has(const QString &folder, const QString &name);

private:
    QString m_folder; ///< canonical; empty when there is no list file
    QSet<QString> m_names;
    QString m_lastFolder;
    QString m_lastCanonical;
};

} // namespace zorvik
