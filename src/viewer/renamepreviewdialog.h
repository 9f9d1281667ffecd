#pragma once

#include "compare/renameplan.h"

#include <QPointer>
#include <QWidget>

namespace zorvik {

/// The preview as a modal dialog: every row of the plan with its old and new
/// name, its folder and its mark, the marked rows set apart, and buttons to
/// start or cancel. It only shows the plan; it looks at no file.
class RenamePreviewDialog final : public RenamePreview {
public:
    explicit RenamePreviewDialog(QWidget *owner = nullptr) : m_owner(owner) {}
    bool confirm(const RenamePlan &plan, const QString &title) override;
    /// The same, with a tick box on each unconfirmed row and a button that confirms them on disk.
    bool choose(RenameChoices &choices, const QString &title) override;

private:
    bool show(const RenamePlan &fixedPlan, RenameChoices *choices, const QString &title);
    QPointer<QWidget> m_owner;
};

} // namespace zorvik
