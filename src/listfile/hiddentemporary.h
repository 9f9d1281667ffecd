#pragma once

#include <QByteArray>

namespace zorvik {

/// ".NAME.XXXXXX" beside `target`: hidden, and ending in no list extension,
/// so neither a folder listing nor a "*.csv" pattern ever takes it for a list.
/// Every file written whole beside its target (a list, a log, a facts file)
/// is first written under such a name.
QByteArray temporaryNameFor(const QByteArray &target);

/// Makes a rename into `file`'s folder last through a power cut; a file
/// system that cannot sync a folder has done what it can.
void syncFolderOf(const QByteArray &file);

} // namespace zorvik
