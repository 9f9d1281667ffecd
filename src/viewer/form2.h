#pragma once

#include "platform/dialogs.h"
#include "viewer/gridmodel.h"
#include "compare/renameplan.h"
#include "platform/platformservices.h"
#include "platform/progress.h"
#include "viewer/viewercontext.h"
#include "viewer/viewerstate.h"
#include "viewer/viewersurface.h"

#include <QWidget>

#include <memory>
#include <mutex>

class QAction;
class QMenu;
class QFrame;
class QLabel;
class QLineEdit;
class QMenuBar;
class QModelIndex;
class QProgressBar;
class QTableView;
class QToolButton;

namespace zorvik {

class DiscViews;
class ColumnFitter;

/// What the viewer window works through; each one left out is the desktop's
/// own: its dialogs, a worker thread behind a progress dialog, the live
/// system. Tests give scripted dialogs, the work run in place, fed services.
struct ViewerSeams {
    Dialogs *dialogs = nullptr;
    WorkRunner *runner = nullptr;
    PlatformServices *services = nullptr;
    RenamePreview *preview = nullptr; ///< the preview of a bulk rename and of its undo
};

/// The viewer window: the button bar, the grid over its model, the status
/// bar with the progress bar laid over panel 2. Each opening builds it anew,
/// with an empty grid in the list layout and an empty ViewerState. Back and
/// closing emit mainWindowRequested() exactly once; the window does not
/// delete itself, so whoever shows the main window may deleteLater() it.
/// Moving the grid's current cell with the keyboard counts as clicking the
/// cell it reaches; the actions' own moves of the current cell do not.
class Form2 final : public QWidget, private ViewerSurface {
    Q_OBJECT

public:
    explicit Form2(ViewerSeams seams = {}, QWidget *parent = nullptr);
    ~Form2() override;

    GridModel &grid() { return *m_grid; }
    const ViewerState &state() const { return m_state; }
    /// Runs the resize rule for the window's present size.
    void applyResizeRule();
    /// The menu bar at the top, made on first use; the designed layout of
    /// the controls stands below it.
    QMenuBar *menus();
    /// Loads the list at `path` as Command1 does after its dialog (a list
    /// named on the command line, dropped on the window or chosen from the
    /// recent lists), and notes it among the recent lists.
    void openList(const QString &path);

signals:
    void mainWindowRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildFileMenu();
    void fillRecentMenu();
    void buildFilterBox();
    void buildShortcuts();
    void copySelectedCells();
    /// What the window does after a list was loaded into the grid.
    void listLoaded(bool rowsReplaced);
    void buildCompareMenu();
    void setComparedViewsEnabled(bool enabled);
    void build();
    void buildToolbar();
    void buildGrid();
    void buildStatusBar();
    void connectToolbar();
    void connectGrid();
    void windowLoad();
    ViewerContext context();
    QToolButton *addButton(const char *name, int left, const char *icon);
    void requestMainWindow();
    void gridClicked(const QModelIndex &index);
    void showModelCurrentCell();
    void applyRowHeight();
    void layOutPanels();
    void layOutClient();
    void buildSearchMenu();
    void openFoundList(int row);
    void updateOpenFoundList();
    /// The folder tree beside the grid and the statistics and treemap window (discviews.h).
    void buildDiscViews();
    void placeFolderTree();

    void placeProgressBar() override;
    void setProgress(qint64 value, qint64 maximum) override;
    void showProgress(qint64 value, qint64 maximum);
    /// Shows the step the work's thread left in m_pendingProgress.
    Q_INVOKABLE void showPendingProgress();
    void hideProgressBar() override;
    void setCountText(const QString &text) override;
    void setGridVisible(bool visible) override;
    void setFirstVisibleRow(int row) override;

    /// A step from the work's thread waits here for this window's thread;
    /// steps that come quicker than it shows them replace each other. The
    /// lock is kept so ThreadSanitizer sees the hand-over (Qt's queue of
    /// posted events hides it behind futex-based mutexes): not dead code.
    std::mutex m_progressMutex;
    struct {
        qint64 value = 0;
        qint64 maximum = 0;
        bool posted = false;
    } m_pendingProgress;

    std::unique_ptr<Dialogs> m_ownDialogs;
    std::unique_ptr<WorkRunner> m_ownRunner;
    std::unique_ptr<RenamePreview> m_ownPreview;
    Dialogs &m_dialogs;
    WorkRunner &m_runner;
    PlatformServices &m_services;
    RenamePreview &m_preview;
    ViewerState m_state;
    GridModel *m_grid = nullptr;
    ColumnFitter *m_fitter = nullptr; ///< the view's column widths from the rows shown

    QMenuBar *m_menuBar = nullptr;
    QAction *m_onlyInBase = nullptr;
    QAction *m_onlyInOther = nullptr;
    QAction *m_undoRename = nullptr;
    QMenu *m_recentMenu = nullptr;       ///< the last lists opened
    QLineEdit *m_filter = nullptr;       ///< filters the loaded list's names as they are typed
    /// Holds every designed control, so their twips stand from the menu bar's foot.
    QWidget *m_client = nullptr;
    QAction *m_openFoundList = nullptr;
    QFrame *m_frame = nullptr;           ///< Frame1, the button bar with the new name's box
    QToolButton *m_command1 = nullptr;   ///< loads a list
    QToolButton *m_command2 = nullptr;   ///< searches the file names
    QToolButton *m_command3 = nullptr;   ///< back to the main window
    QToolButton *m_command4 = nullptr;   ///< copies the selected cell's text
    QToolButton *m_command5 = nullptr;   ///< renames the selected file to Text1's name
    QToolButton *m_command6 = nullptr;   ///< sorts by file name, ascending
    QToolButton *m_command7 = nullptr;   ///< sorts by file name, descending
    QToolButton *m_command8 = nullptr;   ///< compares two lists by CRC
    QToolButton *m_command9 = nullptr;   ///< renames the compared pairs' files to their partners' names
    QToolButton *m_command10 = nullptr;  ///< verifies the loaded list against its files
    QToolButton *m_update = nullptr;     ///< updates the loaded list, reading only what changed
    QLabel *m_label1 = nullptr;          ///< the caption of Text1
    QLineEdit *m_text1 = nullptr;        ///< the new name for Command5
    QTableView *m_view = nullptr;        ///< the grid over m_grid
    QProgressBar *m_progressBar = nullptr; ///< laid over panel 2 while work runs
    QFrame *m_statusBar = nullptr;       ///< the status bar holding the two panels
    QLabel *m_panel1 = nullptr;          ///< status panel 1: the count of rows shown
    QLabel *m_panel2 = nullptr;          ///< status panel 2, under the progress bar
    DiscViews *m_discViews = nullptr;
    bool m_syncingCurrent = false;
    bool m_mainWindowRequested = false;
};

} // namespace zorvik
