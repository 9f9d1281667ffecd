// Sorts 1,000,000 rows of a list by each column, ascending, on one core,
// against GNU sort (C locale, stable, one thread) ordering the same rows as
// tab-separated lines by the same column: the sort cores alone, and the
// grid model's sort as a heading click runs it (rows in list order before
// each run). All best of the same runs.
#include "viewer/gridmodel.h"
#include "search/sortkeys.h"

#include "benchclock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>

#include <sched.h>

using namespace zorvik;

namespace {

constexpr std::size_t rowCount = 1'000'000;
constexpr int runs = 3;

const char *const words[] = {"写真", "資料", "報告書", "音楽", "動画", "設定", "旅行", "会議", "見積書", "データ"};
const char *const units[] = {"B", "KB", "MB", "GB"};

/// A loaded list of a million records in random order, and the same rows as
/// tab-separated lines ("No" first) for the reference.
std::shared_ptr<const RecordStore> makeRows(std::string &lines)
{
    unsigned seed = 42;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
    std::vector<ListRecord> records(rowCount);
    for (std::size_t i = 0; i < rowCount; ++i) {
        std::string fields[6];
        fields[0] = next() % 3 ? "HDD" : "DISC" + std::to_string(next() % 50);
        fields[1] = next() % 5 == 0 ? std::string(words[next() % 10]) + "_" + std::to_string(next() % 100000) + ".jpg"
                                    : "track_" + std::to_string(next() % 1000000) + ".mp3";
        const unsigned unit = next() % 4;
        fields[2] = unit < 2 ? std::to_string(next() % 1000 + 1) + units[unit]
                             : std::to_string(next() % 1000) + "." + std::to_string(next() % 10) + units[unit];
        fields[3] = "C:\\Users\\someone\\Music\\album" + std::to_string(next() % 20000);
        fields[4] = std::to_string(1995 + next() % 30) + "/" + std::to_string(next() % 12 + 1) + "/"
            + std::to_string(next() % 28 + 1);
        char crc[8];
        std::snprintf(crc, sizeof crc, "%X", next() & 0xFFFF);
        fields[5] = crc;
        lines += std::to_string(i + 1);
        QString *const texts[] = {&records[i].DriveLabel, &records[i].FileName, &records[i].SizeText,
                                  &records[i].Folder,     &records[i].DateText, &records[i].CrcText};
        for (std::size_t f = 0; f < 6; ++f) {
            *texts[f] = QString::fromStdString(fields[f]);
            lines += '\t';
            lines += fields[f];
        }
        lines += '\n';
    }
    return RecordStore::fromRecords(records);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // One core for ours, as for the reference's --parallel=1.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::size_t(sched_getcpu()), &one);
    sched_setaffinity(0, sizeof one, &one);

    std::string lines;
    const auto store = makeRows(lines);
    const QString tsv = QDir::tempPath() + QStringLiteral("/zorvik_bench_sort_%1.tsv").arg(app.applicationPid());
    {
        QFile out(tsv);
        if (!out.open(QIODevice::WriteOnly) || out.write(lines.data(), qint64(lines.size())) != qint64(lines.size()))
            return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));

    struct Column {
        const char *name;
        int key; ///< field of the tab-separated line
        std::optional<ListField> field;
    };
    const Column columns[] = {{"No", 1, std::nullopt},
                              {"Drive/label", 2, ListField::DriveLabel},
                              {"file name", 3, ListField::FileName},
                              {"size", 4, ListField::SizeText},
                              {"folder", 5, ListField::Folder},
                              {"date", 6, ListField::DateText},
                              {"CRC", 7, ListField::CrcText}};

    // "No" after a sort on the name: the numbers stand in another order.
    std::vector<std::uint32_t> byName(rowCount);
    std::iota(byName.begin(), byName.end(), 0u);
    sortRecords(*store, ListField::FileName, byName, Qt::AscendingOrder);
    std::vector<std::uint32_t> numbers(rowCount);
    for (std::size_t i = 0; i < rowCount; ++i)
        numbers[i] = byName[i] + 1;

    double worst = 0;
    for (const Column &column : columns) {
        double ours = 1e9;
        double model = 1e9;
        double reference = 1e9;
        const int gridColumn = int(&column - columns);
        for (int round = 0; round < runs; ++round) {
            std::vector<std::uint32_t> rows(rowCount);
            std::iota(rows.begin(), rows.end(), 0u);
            ours = std::min(ours, timed([&] {
                if (column.field)
                    sortRecords(*store, *column.field, rows, Qt::AscendingOrder);
                else
                    rows = sortedOrderByNumber(numbers, Qt::AscendingOrder);
            }));
            GridModel grid;
            grid.writeRows(RowWriting::listRows(store, true), GridModel::consecutiveRows(rowCount));
            if (!column.field) // "No" as it stands after a sort on the name
                grid.sortRows(columnIndex(ListColumn::FileName), Qt::AscendingOrder);
            model = std::min(model, timed([&] { grid.sortRows(gridColumn, Qt::AscendingOrder); }));
            QProcess sort;
            sort.setProcessEnvironment(env);
            sort.setStandardOutputFile(QProcess::nullDevice());
            const QString key = QStringLiteral("%1,%1%2").arg(column.key).arg(column.field ? QString() : QStringLiteral("n"));
            reference = std::min(reference, timed([&] {
                sort.start(QStringLiteral("sort"), {QStringLiteral("-s"), QStringLiteral("--parallel=1"),
                                                    QStringLiteral("-S"), QStringLiteral("1G"), QStringLiteral("-t"),
                                                    QStringLiteral("\t"), QStringLiteral("-k"), key, tsv});
                sort.waitForFinished(600'000);
            }));
        }
        worst = std::max({worst, ours, model});
        std::printf("sort 1M rows by %-12s %.3f s, through the grid model %.3f s; GNU sort -s -k: %.3f s; "
                    "ratio %.1fx / %.1fx faster\n",
                    column.name, ours, model, reference, reference / ours, reference / model);
    }
    QFile::remove(tsv);
    std::printf("slowest column: %.3f s for 1M rows on one core (target under 1 s)\n", worst);
    return 0;
}
