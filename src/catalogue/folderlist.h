#pragma once

#include "platform/failure.h"

#include <QListWidget>

namespace zorvik {

/// The folder list: the current folder's ancestors from the root down, then
/// its sub-folders, each indented one step deeper. Activating an entry (double
/// click or Enter) makes it the current folder; a single click only marks it.
class FolderList final : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget *parent = nullptr);

    /// Shows `path` as the current folder. A folder that cannot be read leaves
    /// the list as it was and gives the failure. Emits pathChanged when the
    /// current folder became another one.
    Status setPath(const QString &path);
    QString path() const { return m_path; }

    /// Full path of the entry in `row`.
    QString entryPath(int row) const;

signals:
    void pathChanged(const QString &path);

private:
    QString m_path;
};

} // namespace zorvik
