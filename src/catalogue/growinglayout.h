#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

namespace zorvik {

/// Lays controls drawn at fixed places out for a larger window: each control
/// keeps its designed rectangle at the designed size and, beyond it, moves and
/// grows by given shares of the extra width and height. Smaller than designed
/// counts as the designed size (the window's least size).
class GrowingLayout {
public:
    /// Shares of the extra width and height, 0 to 1.
    struct Follow {
        double moveX = 0, moveY = 0, growWidth = 0, growHeight = 0;
    };

    explicit GrowingLayout(QSize designed) : m_designed(designed) {}

    /// Notes the control at its present (designed) geometry.
    void add(QWidget *widget, Follow follow);
    /// Places every control for a client area of `size`.
    void apply(QSize size) const;

private:
    struct Item {
        QPointer<QWidget> widget;
        QRect designed;
        Follow follow;
    };
    QSize m_designed;
    std::vector<Item> m_items;
};

} // namespace zorvik
