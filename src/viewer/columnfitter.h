#pragma once

#include "viewer/columnfit.h"

#include <QObject>

#include <array>

class QTableView;

namespace zorvik {

class GridModel;

/// Fits the grid view's columns to what it shows. Each writing of rows (a
/// load, a comparison, a verification, a find, a search) measures the rows on
/// screen, never the whole list, and spreads the columns over the view's
/// width; a resize of the view spreads them again. A column the user drags
/// keeps that width for its kind of grid, this session and the next. A grid
/// with no rows written keeps the widths its model's layout gives.
class ColumnFitter final : public QObject {
    Q_OBJECT
public:
    ColumnFitter(QTableView &view, GridModel &grid, QObject *parent = nullptr);

    /// Measures the rows shown now and lays the columns out.
    void fit();
    /// Lays the columns out again from the last measure, for the view's present width.
    void spread();
    /// Whether the widths come from the rows shown (rows are written) rather than the model's layout.
    bool fitted() const { return m_fitted; }
    /// Puts the model's own width on a column while no rows are written.
    void followModel(int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(const ColumnWidths &widths);
    void userResized(int column, int newSize);
    void loadKept();
    void saveKept(GridKind kind) const;

    QTableView &m_view;
    GridModel &m_grid;
    bool m_fitted = false;
    bool m_applying = false;
    GridKind m_kind = GridKind::None;
    ColumnWidths m_content{};
    ColumnWidths m_least{};
    std::array<ColumnWidths, gridKindCount> m_kept{};
};

} // namespace zorvik
