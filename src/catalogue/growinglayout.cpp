/*
 * Recomputes each control's geometry from the rectangle stored when it was added, not from its
 * current one, so repeated resizes accumulate no rounding error.
 */
#include "catalogue/growinglayout.h"

#include <algorithm>
#include <cmath>

namespace zorvik {

void GrowingLayout::add(QWidget *widget, Follow follow) { m_items.push_back({widget, widget->geometry(), follow}); }

void GrowingLayout::apply(QSize size) const
{
    const int dx = std::max(0, size.width() - m_designed.width());
    const int dy = std::max(0, size.height() - m_designed.height());
    // Halves round away from zero: 101 extra pixels at a share of 0.5 give 51.
    const auto share = [](int extra, double part) { return int(std::lround(extra * part)); };
    for (const Item &item : m_items) {
        // The QPointer becomes null once its widget is destroyed.
        if (!item.widget)
            continue;
        const Follow &f = item.follow;
        item.widget->setGeometry(item.designed.x() + share(dx, f.moveX), item.designed.y() + share(dy, f.moveY),
                                 item.designed.width() + share(dx, f.growWidth),
                                 item.designed.height() + share(dy, f.growHeight));
    }
}

} // namespace zorvik
