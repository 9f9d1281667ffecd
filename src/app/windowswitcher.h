#pragma once

#include "platform/ui/guiworkrunner.h"
#include "platform/platformservices.h"
#include "platform/ui/qtdialogs.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace zorvik {

class Form1;

/// Keeps exactly one of the two windows loaded: VIEW replaces the main window
/// by the viewer, and the viewer's way back loads the main window anew.
class WindowSwitcher final : public QObject {
    Q_OBJECT
public:
    /// Builds a viewer window, or gives null while there is none. The factory
    /// connects the viewer's way back to `switcher.showMain()`, directly: the
    /// main window must be showing before the viewer's window goes, or the
    /// program would end with its last window.
    using ViewerFactory = std::function<QWidget *(WindowSwitcher &switcher)>;

    explicit WindowSwitcher(ViewerFactory viewerFactory, PlatformServices &services = systemServices(),
                            QObject *parent = nullptr);
    ~WindowSwitcher() override;

    /// The window shown now (the main window or the viewer).
    QWidget *currentWindow() const { return m_current; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    /// Loads the main window anew and shows it.
    void showMain();
    /// Shows the viewer, then unloads the main window; nothing happens without a viewer.
    void showViewer();

private:
    void replaceCurrent(QWidget *next);

    ViewerFactory m_viewerFactory;
    PlatformServices &m_services;
    QtDialogs m_dialogs;
    GuiWorkRunner m_runner;
    QPointer<QWidget> m_current;
};

} // namespace zorvik
