#pragma once

#include "listfile/listrecord.h"
#include "platform/platformservices.h"
#include "viewer/gridmodel.h"
#include "viewer/renameplan.h"
#include "viewer/viewersurface.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QSet>
#include <QStringList>

#include <deque>

#include <vector>

namespace zorvik::test {

/// One list line as our writers make it (CR LF at its end), in UTF-8.
QByteArray listLine(const ListRecord &record);
/// The lines of several records, in order.
QByteArray listLines(const std::vector<ListRecord> &records);
/// A record whose fields tell its index: name `file<i>.txt` unless given.
ListRecord numberedRecord(int index, const QString &name = {}, const QString &folder = QStringLiteral("/data"));
/// Lines of records 0..count-1 (CP932, which plain ASCII is).
QByteArray numberedList(int count);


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

/// What a run of the command line gave.
struct CliRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};
/// Runs zorvik-cli with these arguments and waits for it.
CliRun cli(const QStringList &args);

/// The grid's data rows from `fromColumn` on as the command line prints rows:
/// cells tab-separated, one line each.
QByteArray gridLines(const GridModel &grid, int fromColumn);

/// A preview that answers start or cancel as scripted and keeps every plan it was shown.
/// A preview with no answer queued fails the running test and cancels.
class ScriptedPreview final : public RenamePreview {
public:
    ScriptedPreview &answer(bool start)
    {
        m_answers.push_back(start);
        return *this;
    }
    bool confirm(const RenamePlan &plan, const QString &title) override;

    struct Shown {
        RenamePlan plan;
        QString title;
    };
    std::vector<Shown> shown;

private:
    std::deque<bool> m_answers;
};

} // namespace zorvik::test
