#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace zorvik {

/// Notes that the undo file of the last renames went beside `baseListPath`, so the undo dialog opens there.
void rememberUndoFolder(const QString &baseListPath);

/// The list files among dropped data: local files named *.csv in any letter case.
QStringList droppedLists(const QMimeData &data);

} // namespace zorvik
