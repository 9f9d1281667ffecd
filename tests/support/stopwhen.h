#pragma once

#include "platform/progress.h"

#include <functional>
#include <utility>

namespace zorvik::test {

/// Progress that asks `stop` at every step and stops once it says yes.
class StopWhen final : public Progress {
public:
    explicit StopWhen(std::function<bool()> stop) : m_stop(std::move(stop)) {}
    bool step(qint64, qint64, const QString &) override { return !m_stop(); }

private:
    std::function<bool()> m_stop;
};

} // namespace zorvik::test
