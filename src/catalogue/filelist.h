#pragma once

#include "platform/failure.h"
#include "platform/fileinfo.h"

#include <QListView>
#include <QStringList>

class QStringListModel;

namespace zorvik {

/// The file list: the files of one folder that match a pattern, one
/// selectable at a time. It tells a selection made by the user (a click or a
/// key) apart from one the program makes.
class FileList final : public QListView {
    Q_OBJECT
public:
    explicit FileList(QWidget *parent = nullptr);

    /// Lists `folder` anew. A folder that cannot be listed shows no entry.
    Status setFolder(const QString &folder);
    QString folder() const { return m_folder; }

    /// Lists the folder anew under `pattern` (several separated by ';').
    void setPattern(const QString &pattern);
    QString pattern() const { return m_pattern; }

    const QStringList &entries() const { return m_entries; }
    /// The entries as the file system names them, for the write-out.
    const NameList &names() const { return m_names; }
    /// The raw names of files the pattern takes that no entry can show (no valid UTF-8).
    const QList<QByteArray> &unnamableEntries() const { return m_unnamable; }
    int count() const { return int(m_entries.size()); }
    /// The selected position, -1 for none.
    int selectedIndex() const;
    /// Selects an entry on the program's behalf: no userSelected follows.
    void selectQuietly(int index);

signals:
    /// The user clicked an entry or moved the selection by a key.
    void userSelected(int index);
    /// The user double-clicked an entry.
    void userOpened(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Status refresh();

    QStringListModel *m_model;
    QString m_folder;
    QString m_pattern = QStringLiteral("*.*");
    QStringList m_entries;
    NameList m_names;
    QList<QByteArray> m_unnamable;
};

} // namespace zorvik
