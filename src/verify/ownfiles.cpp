/*
 * Recognises a list's own files by name and canonical folder, so a folder reached through a link
 * matches too. Runs of one folder resolve it once.
 */
#include "verify/ownfiles.h"

#include "compare/renameplan.h"
#include "listfile/factsfile.h"
#include "listfile/listnames.h"

#include <QDir>
#include <QFileInfo>

namespace zorvik {

OwnFiles::OwnFiles(const QString &listPath)
{
    if (listPath.isEmpty())
        return;
    const QFileInfo list(listPath);
    m_folder = list.absoluteDir().canonicalPath();
    const QString path = list.absoluteFilePath();
    for (const QString &own : {path, path.left(lengthLessLast(path, 4).value_or(0)) + QStringLiteral(".log"),
                               path + QStringLiteral(".log"), undoFilePath(path), factsPathFor(path)})
        m_names.insert(QFileInfo(own).fileName());
}

bool OwnFiles::has(const QString &folder, const QString &name)
{
    // An empty m_folder must stop here: canonicalPath() is also empty for a folder that does not
    // exist, and the two would match.
    if (m_folder.isEmpty() || !m_names.contains(name))
        return false;
    if (folder != m_lastFolder) {
        m_lastFolder = folder;
        m_lastCanonical = QDir(folder).canonicalPath();
    }
    return m_lastCanonical == m_folder;
}

} // namespace zorvik
