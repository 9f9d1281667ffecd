/*
 * Renders grid rows as text and plays back queued preview answers; choose() applies its scripted
 * steps, then confirm() records the plan and takes the next answer.
 */
#include "viewerfixtures.h"

#include <gtest/gtest.h>

namespace zorvik::test {

QByteArray gridLines(const GridModel &grid, int fromColumn)
{
    QByteArray out;
    for (int r = 0; r < grid.rows(); ++r) {
        QStringList cells;
        for (int c = fromColumn; c < grid.columns(); ++c)
            cells << grid.text(r, c);
        // With `fromColumn` past the last column, each row still yields a bare newline.
        out += cells.join(QLatin1Char('\t')).toUtf8() + '\n';
    }
    return out;
}

bool ScriptedPreview::confirm(const RenamePlan &plan, const QString &title)
{
    // Recorded before the queue check, so an unexpected preview also appears in `shown`.
    shown.push_back({plan, title});
    if (m_answers.empty()) {
        ADD_FAILURE() << "a rename preview was shown with no answer queued: " << title.toStdString();
        return false;
    }
    const bool start = m_answers.front();
    m_answers.pop_front();
    return start;
}

bool ScriptedPreview::choose(RenameChoices &choices, const QString &title)
{
    opened.push_back(choices.plan());
    // The queues advance independently: after confirmOnDisk().tick({0}).tick({2}), the first call
    // confirms and ticks row 0, the second only ticks row 2.
    if (!m_confirms.empty()) {
        m_confirms.pop_front();
        choices.confirmOnDisk();
    }
    if (!m_ticks.empty()) {
        for (const std::size_t row : m_ticks.front())
            choices.tick(row, true);
        m_ticks.pop_front();
    }
    return confirm(choices.plan(), title);
}

} // namespace zorvik::test
