#include "viewer/renameselectedfile.h"

#include "platform/fileinfo.h"
#include "compare/renameplan.h"
#include "viewer/viewertexts.h"

#include <QFile>

#include <climits>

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
    // out of it. The typed name obeys the bulk rename's rules: it stays in
    // the folder and never replaces a file. Every refusal is said.
    if (!isPlainFolder(folder) || !isPlainFileName(name)) {
        c.dialogs.message(viewertexts::fileMissingOrNoExtension(), common_text::errorTitle());
        return;
    }
    if (newName.isEmpty()) {
        c.dialogs.message(viewertexts::newNameEmpty(), common_text::errorTitle());
        return;
    }
    if (!isPlainFileName(newName)) {
        c.dialogs.message(viewertexts::newNameRefused(), common_text::errorTitle());
        return;
    }
    // A name longer than a folder entry can take could not even be looked up.
    if (QFile::encodeName(newName).size() > NAME_MAX) {
        c.dialogs.message(viewertexts::newNameTooLong(), common_text::errorTitle());
        return;
    }
    const QString newPath = joinPath(folder, newName);
    if (c.services.nameTaken(newPath)) {
        c.dialogs.message(viewertexts::newNameTaken(newPath), common_text::errorTitle());
        return;
    }

    const Status renamed = c.services.rename(joinPath(folder, name), newPath);
    if (!renamed) {
        c.dialogs.message(renamed.failure().is(FailureNumber::FileNotFound)
                              ? viewertexts::fileMissingOrNoExtension()
                              : viewertexts::oneFileNotRenamed(renamed.failure().reason),
                          common_text::errorTitle());
        return;
    }
    c.dialogs.message(viewertexts::oneFileRenamed(), viewertexts::oneFileRenamedTitle());
    c.grid.setCurrentCell(row, column);
    c.grid.setText(row, column, newName);
}

} // namespace zorvik
