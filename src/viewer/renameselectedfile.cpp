#include "viewer/renameselectedfile.h"

#include "platform/fileinfo.h"
#include "viewer/renameplan.h"
#include "viewer/viewertexts.h"

namespace zorvik {

void RenameSelectedFile(ViewerContext &c, const QString &newName)
{
    const int row = c.state.SelectedRow;
    const int column = c.state.SelectedCol;
    // The remembered cell may be gone (a search left fewer rows): a failure like any other.
    if (!c.grid.setCurrentCell(row, column))
        return;
    const QString name = c.grid.text(row, column);
    constexpr int folderColumn = columnIndex(ListColumn::Folder);
    c.grid.setCurrentCell(row, folderColumn);
    const QString folder = c.grid.text(row, folderColumn);
    // The cell comes from a list: it names a file in its folder, never a path
    // out of it. The typed name is taken as it is, but a NUL would cut it short.
    if (!isPlainFolder(folder) || !isPlainFileName(name) || newName.contains(QChar(u'\0')))
        return;

    const Status renamed = c.services.rename(joinPath(folder, name), joinPath(folder, newName));
    if (!renamed) {
        if (renamed.failure().is(FailureNumber::FileNotFound))
            c.dialogs.message(viewertexts::fileMissingOrNoExtension(), viewertexts::errorTitle());
        return;
    }
    c.dialogs.message(viewertexts::oneFileRenamed(), viewertexts::oneFileRenamedTitle());
    c.grid.setCurrentCell(row, column);
    c.grid.setText(row, column, newName);
}

} // namespace zorvik
