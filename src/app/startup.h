#pragma once

#include <QString>
#include <QStringList>

namespace zorvik {

/// What the program opens first, from its command line (`zorvik [LIST.CSV | FOLDER]`).
struct StartTarget {
    enum Kind { MainWindow, MainWindowAt, Viewer } kind = MainWindow;
    QString path; ///< the folder (MainWindowAt) or the list (Viewer), absolute
};

/// The first argument that is not an option decides: a folder opens the main
/// window there, a file opens the viewer with it loaded; a path that does not
/// exist, or none, opens the main window as usual. `arguments` leaves out the
/// program's own name.
StartTarget startTargetOf(const QStringList &arguments);

} // namespace zorvik
