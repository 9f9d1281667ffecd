// The viewer's filter box at 1,000,000 records: each keystroke of a typed
// word, and each backspace back to the whole list, runs the filter through
// the grid's model as the window does; every one should take under 100 ms.
#include "listfile/listrecord.h"
#include "listfile/recordstore.h"
#include "viewer/filterlist.h"
#include "viewer/gridmodel.h"
#include "viewer/viewercontext.h"

#include "benchclock.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zorvik;

namespace {

// Stands in for the user: questions get an empty answer and messages get Ok, so nothing here can
// wait for input or open a window.
class QuietDialogs final : public Dialogs {
public:
    QString saveFileName(const FileDialogRequest &) override { return {}; }
    QString openFileName(const FileDialogRequest &) override { return {}; }
    QString existingFolder(const QString &) override { return {}; }
    QString inputText(const QString &, const QString &) override { return {}; }
    MessageAnswer message(const QString &, const QString &, MessageButtons) override { return MessageAnswer::Ok; }
    void setClipboardText(const QString &) override {}
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int count = 1'000'000;
    std::vector<ListRecord> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        // A fifth of the names Japanese, as the load bench's lists.
        const QString name = i % 5 == 0 ? QStringLiteral("旅行の写真_%1.jpg").arg(i)
                                        : QStringLiteral("holiday_photo_%1_IMG.jpg").arg(i);
        // Sizes, folders and CRC texts repeat through the remainders, while the number in the name
        // keeps every record different.
        records.push_back({QStringLiteral("HDD"), name, QStringLiteral("%1KB").arg(i % 9000),
                           QStringLiteral("/data/photos/%1").arg(i % 977), QStringLiteral("2026/12/25 12:34:56"),
                           QString::number(i % 65536, 16).toUpper()});
    }
    QuietDialogs dialogs;
    InlineWorkRunner runner;
    ViewerState state;
    state.List1 = RecordStore::fromRecords(records);
    // The store is built by now, so the source records can go before anything is timed.
    records = {};
    GridModel grid;
    NoSurface surface;
    ViewerContext c{dialogs, runner, systemServices(), state, grid, surface};
    // An untimed call with an empty filter, so the first keystroke starts from the whole list as
    // it would in the window.
    FilterList(c, QString());

    const QString word = QStringLiteral("photo_12");
    double worst = 0;
    std::printf("filter box, %d records: each keystroke through the model\n", count);
    // Types the word a letter at a time: "p", "ph", up to "photo_12", each run on the model as the
    // one before left it.
    for (int n = 1; n <= int(word.size()); ++n) {
        const QString typed = word.left(n);
        const double s = timed([&] { FilterList(c, typed); });
        worst = std::max(worst, s);
        std::printf("  %-10s %8.1f ms  %7d rows\n", qPrintable(typed), s * 1000, grid.rows());
    }
    // Each of these characters is a single UTF-16 unit, so left(n) never cuts one in half.
    const QString japanese = QStringLiteral("写真_1");
    for (int n = 1; n <= int(japanese.size()); ++n) {
        const QString typed = japanese.left(n);
        const double s = timed([&] { FilterList(c, typed); });
        worst = std::max(worst, s);
        std::printf("  %-10s %8.1f ms  %7d rows\n", qPrintable(typed), s * 1000, grid.rows());
    }
    // Going back to all records counts towards the slowest time too.
    const double back = timed([&] { FilterList(c, QString()); });
    worst = std::max(worst, back);
    std::printf("  (emptied)  %8.1f ms  %7d rows\n", back * 1000, grid.rows());
    // `worst` is in seconds, so 0.1 is the 100 ms. Missing it changes the text printed, not the
    // exit code.
    std::printf("slowest keystroke %.1f ms (target under 100 ms): %s\n", worst * 1000, worst < 0.1 ? "met" : "NOT met");
    return 0;
}
