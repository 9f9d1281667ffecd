#pragma once

#include "platform/dialogs.h"
#include "platform/platformservices.h"
#include "platform/progress.h"
#include "catalogue/writecatalogue.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace zorvik {

class FileList;
class FolderList;
class GrowingLayout;

/// The program's icon: the SVG where an SVG reader is installed, else the picture drawn from it.
QIcon zorvikIcon();

/// The main window: walks drives and folders, narrows the file list by an
/// extension, holds the write-out's options and starts it. It reads its
/// controls into a request for the core and acts on the outcome; every
/// message goes through the injected Dialogs.
class Form1 final : public QMainWindow {
    Q_OBJECT
public:
    Form1(Dialogs &dialogs, WorkRunner &runner, PlatformServices &services, QWidget *parent = nullptr);
    ~Form1() override;

    /// Twips to logical pixels, 15 to one.
    static int px(int twips);

    /// Replaces the shell's open operation of a double click (tests).
    void setDocumentOpener(std::function<void(const QString &)> opener) { m_openDocument = std::move(opener); }

    bool oneFileChosen() const { return m_oneFileChosen; }
    int chosenFileIndex() const { return m_chosenFileIndex; }
    /// What a write-out started now would read from the window.
    CatalogueRequest catalogueRequest() const;

    // The controls by their names, for the tools that drive them and for tests.
    QComboBox *Drive1() const { return m_drive1; }
    FolderList *Dir1() const { return m_dir1; }
    FileList *File1() const { return m_file1; }
    QFrame *Frame1() const { return m_frame1; }
    QLineEdit *Text1() const { return m_text1; }
    QComboBox *Combo1() const { return m_combo1; }
    QCheckBox *Check1() const { return m_check1; }
    QCheckBox *Check2() const { return m_check2; }
    QCheckBox *Check3() const { return m_check3; }
    QToolButton *Command1() const { return m_command1; }
    QLabel *statusPanel(int number) const { return number == 1 ? m_panel1 : m_panel2; }
    QAction *menuEntry(const QString &name) const;

signals:
    /// VIEW: the viewer is to replace this window.
    void viewRequested();
    /// "終了": the program is to end at once.
    void endRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void buildStatusBar();
    void buildShortcuts();
    void load();
    /// F5: the drives, the folder list and the file list read anew.
    void refresh();
    void openFirstMenu();
    void fillDrives();
    /// Shows `folder`, or the nearest folder above it that can be read.
    void enterNearestReadable(QString folder);

    void onDriveChange(int index);
    void onFolderChange();
    void onFileClick(int index);
    void onFileDoubleClick(int index);
    void onFilterKey(bool isEnter);
    void writeOutFromButton();
    void writeOutFromMenu();
    void writeOut(bool paintButton);
    void mergeLists();
    void convertOldList(int fieldCount);
    void paintCommand1(const QColor &colour);
    void showObjectCount();
    void showDriveOf(const QString &folder);

    Dialogs &m_dialogs;
    WorkRunner &m_runner;
    PlatformServices &m_services;
    std::function<void(const QString &)> m_openDocument;

    bool m_oneFileChosen = false;
    int m_chosenFileIndex = 0;

    QComboBox *m_drive1 = nullptr;   ///< the drives; choosing one shows its folders
    FolderList *m_dir1 = nullptr;    ///< the folder written out: its ancestors, then its sub-folders
    FileList *m_file1 = nullptr;     ///< the files of the folder that Text1's filter lets through
    QFrame *m_frame1 = nullptr;      ///< the box of the write-out's options
    QLineEdit *m_text1 = nullptr;    ///< the extension filter (Enter sets File1 and the write-out to *.ext)
    QComboBox *m_combo1 = nullptr;   ///< the output of names: with or without their extensions
    QCheckBox *m_check1 = nullptr;   ///< write each file's CRC-16
    QCheckBox *m_check2 = nullptr;   ///< test each ZIP archive and log the damaged ones
    QCheckBox *m_check3 = nullptr;   ///< write the sub-folders' files too
    QToolButton *m_command1 = nullptr; ///< starts the write-out
    QLabel *m_panel1 = nullptr;      ///< status panel 1: the count of objects in File1
    QLabel *m_panel2 = nullptr;      ///< status panel 2: the note that byte sizes are rounded
    std::unique_ptr<GrowingLayout> m_growing; ///< the lists growing with the window
};

} // namespace zorvik
