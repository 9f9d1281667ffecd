#pragma once

#include "listfile/listrecord.h"
#include "listlines.h"
#include "platform/platformservices.h"
#include "platform/progress.h"
#include "clirun.h"
#include "scripteddialogs.h"
#include "viewer/gridmodel.h"
#include "viewer/loadlist.h"
#include "viewer/viewercontext.h"
#include "viewer/viewerstate.h"
#include "compare/renameplan.h"
#include "viewer/viewersurface.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QSet>
#include <QStringList>

#include <deque>

#include <vector>

namespace zorvik::test {


/// What a load or a search did to the window around the grid.
class RecordingSurface final : public ViewerSurface {
public:
    void placeProgressBar() override
    {
        barVisible = true;
        ++placed;
    }
    void setProgress(qint64 value, qint64 maximum) override
    {
        lastValue = value;
        lastMaximum = maximum;
    }
    void hideProgressBar() override { barVisible = false; }
    void setCountText(const QString &text) override { countText = text; }
    void setGridVisible(bool visible) override
    {
        gridVisible = visible;
        if (!visible)
            ++hidden;
    }
    void setFirstVisibleRow(int row) override { firstVisibleRow = row; }

    bool barVisible = false;
    int placed = 0;
    qint64 lastValue = -1;
    qint64 lastMaximum = -1;
    QString countText = QStringLiteral("(untouched)");
    bool gridVisible = true;
    int hidden = 0;
    int firstVisibleRow = -1;
};

/// Services whose rename records its paths and answers as told; the names
/// it calls taken are those in `taken`.
class RecordingServices final : public PlatformServices {
public:
    bool nameTaken(const QString &path) override { return taken.contains(path); }
    QSet<QString> taken;
    Status rename(const QString &from, const QString &to) override
    {
        calls.append({from, to});
        return answer;
    }
    QList<QStringList> calls;
    Status answer;
};

/// The grid's data rows from `fromColumn` on as the command line prints rows:
/// cells tab-separated, one line each.
QByteArray gridLines(const GridModel &grid, int fromColumn);

/// A preview that answers start or cancel as scripted and keeps every plan it was shown.
/// A preview with no answer queued fails the running test and cancels.
/// Before a comparison's preview answers, it confirms on disk and ticks rows as scripted.
class ScriptedPreview final : public RenamePreview {
public:
    ScriptedPreview &answer(bool start)
    {
        m_answers.push_back(start);
        return *this;
    }
    /// The next comparison's preview first presses the confirm button.
    ScriptedPreview &confirmOnDisk()
    {
        m_confirms.push_back(true);
        return *this;
    }
    /// The next comparison's preview ticks these rows (numbered from 0) before it answers.
    ScriptedPreview &tick(std::vector<std::size_t> rows)
    {
        m_ticks.push_back(std::move(rows));
        return *this;
    }
    bool confirm(const RenamePlan &plan, const QString &title) override;
    bool choose(RenameChoices &choices, const QString &title) override;

    struct Shown {
        RenamePlan plan;
        QString title;
    };
    /// Each plan as shown; a comparison's as it was when the preview answered.
    std::vector<Shown> shown;
    /// A comparison's plan as it first opened, before any confirm or tick.
    std::vector<RenamePlan> opened;

private:
    std::deque<bool> m_answers;
    std::deque<bool> m_confirms;
    std::deque<std::vector<std::size_t>> m_ticks;
};

/// A viewer without its window: scripted dialogs, the work run in place.
/// Each test file adds the actions it drives.
struct ViewerHarness {
    ScriptedDialogs dialogs;
    InlineWorkRunner runner;
    PlatformServices *services = &systemServices();
    ViewerState state;
    GridModel grid;
    RecordingSurface surface;
    ScriptedPreview preview;
    ViewerContext context() { return {dialogs, runner, *services, state, grid, surface}; }

    void load(const QString &path)
    {
        dialogs.answerOpenFile(path);
        ViewerContext c = context();
        LoadList(c);
    }
    /// Column `c` of every data row, as the grid shows it.
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < grid.rows(); ++r)
            out << grid.text(r, c);
        return out;
    }
};

} // namespace zorvik::test
