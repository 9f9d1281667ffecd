#pragma once

#include "platform/progress.h"

#include <QPointer>
#include <QWidget>

namespace zorvik {

/// Runs an action's long middle on a worker thread. Work that ends within
/// about half a second shows nothing; longer work shows a modal progress
/// dialog (done of all, the current name) with a cancel button, and the
/// window keeps repainting. The call returns when the work has ended.
class GuiWorkRunner final : public WorkRunner {
public:
    explicit GuiWorkRunner(QWidget *owner = nullptr) : m_owner(owner) {}
    void setOwner(QWidget *owner) { m_owner = owner; }

protected:
    void execute(const QString &title, const std::function<void(Progress &)> &work) override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace zorvik
