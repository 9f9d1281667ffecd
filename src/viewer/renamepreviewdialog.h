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

private:
    QPointer<QWidget> m_owner;
};

} // namespace zorvik
