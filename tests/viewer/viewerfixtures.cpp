#include "viewerfixtures.h"

#include <gtest/gtest.h>

namespace zorvik::test {

QByteArray gridLines(const GridModel &grid, int fromColumn)
{
    QByteArray out;
    for (int r = 0; r < grid.rows(); ++r) {
        QStringList cells;
        for (int c = fromColumn; c < gridColumnCount; ++c)
            cells << grid.text(r, c);
        out += cells.join(QLatin1Char('\t')).toUtf8() + '\n';
    }
    return out;
}

bool ScriptedPreview::confirm(const RenamePlan &plan, const QString &title)
{
    shown.push_back({plan, title});
    if (m_answers.empty()) {
        ADD_FAILURE() << "a rename preview was shown with no answer queued: " << title.toStdString();
        return false;
    }
    const bool start = m_answers.front();
    m_answers.pop_front();
    return start;
}

QByteArray listLine(const ListRecord &r)
{
    QByteArray line;
    const QString *fields[] = {&r.DriveLabel, &r.FileName, &r.SizeText, &r.Folder, &r.DateText, &r.CrcText};
    for (int i = 0; i < 6; ++i) {
        if (i)
            line += ',';
        line += '"' + fields[i]->toUtf8() + '"';
    }
    return line + "\r\n";
}

ListRecord numberedRecord(int index, const QString &name, const QString &folder)
{
    return {QStringLiteral("HDD"),
            name.isNull() ? QStringLiteral("file%1.txt").arg(index) : name,
            QStringLiteral("%1KB").arg(index % 1000),
            folder,
            QStringLiteral("2003/02/05"),
            QString::number(index % 65536, 16).toUpper()};
}

QByteArray numberedList(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += listLine(numberedRecord(i));
    return out;
}


QByteArray listLines(const std::vector<ListRecord> &records)
{
    QByteArray out;
    for (const ListRecord &r : records)
        out += listLine(r);
    return out;
}

} // namespace zorvik::test
