#pragma once

#include <QString>
#include <QtGlobal>

namespace zorvik {

/// What the viewer's actions need of their window beyond the grid: the
/// progress bar laid over the status bar, panel 1's count, and hiding,
/// showing and scrolling the grid.
class ViewerSurface {
public:
    virtual ~ViewerSurface() = default;
    /// Lays the progress bar over panel 2 and shows it.
    virtual void placeProgressBar() = 0;
    /// Safe to call from the thread that reads the list.
    virtual void setProgress(qint64 value, qint64 maximum) = 0;
    virtual void hideProgressBar() = 0;
    virtual void setCountText(const QString &text) = 0;
    virtual void setGridVisible(bool visible) = 0;
    /// Scrolls so that data row `row` is the first one shown.
    virtual void setFirstVisibleRow(int row) = 0;
};

/// A surface that shows nothing (the command line, benchmarks).
class NoSurface final : public ViewerSurface {
public:
    void placeProgressBar() override {}
    void setProgress(qint64, qint64) override {}
    void hideProgressBar() override {}
    void setCountText(const QString &) override {}
    void setGridVisible(bool) override {}
    void setFirstVisibleRow(int) override {}
};


} // namespace zorvik
