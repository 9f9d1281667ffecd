#pragma once

#include "platform/progress.h"

#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QWidget>

namespace zorvik {

/// Runs an action's long middle on a worker thread. Work that ends within
/// about half a second shows nothing; longer work shows a modal progress
/// dialog (done of all, the current name) whose cancel, Escape and close ask
/// the work to stop and say so until it has. The call returns when the work
/// has ended; the window keeps repainting meanwhile.
class GuiWorkRunner final : public WorkRunner {
public:
    explicit GuiWorkRunner(QWidget *owner = nullptr);
    void setOwner(QWidget *owner) { m_owner = owner; }

    /// How long work may run before the dialog shows.
    static constexpr int quietMilliseconds = 500;

protected:
    void execute(const QString &title, const std::function<void(Progress &)> &work) override;

private:
    QPointer<QWidget> m_owner;
    /// The work's own threads. Qt's painting hands parts of its drawing to
    /// the global pool and waits for them; work held there (one thread on a
    /// one-core machine) would freeze the window, dialog and all, until it ends.
    QThreadPool m_pool;
};

} // namespace zorvik
