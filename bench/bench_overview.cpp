// The loaded list seen as a disc, for a list of 1,000,000 records in about
// 60,000 folders up to eight deep (sizes from B to GB texts, and once more
// from exact facts): the folder tree built, the statistics, the treemap laid
// out at 1600x900, its picture painted whole, and the window's repaints on a
// hover and on a resize. Each figure is the best of five runs; the tree and
// the layout should take under 0.5 s, a repaint under 50 ms.
#include "overview/foldertree.h"
#include "overview/liststatistics.h"
#include "overview/treemaplayout.h"
#include "overview/treemappicture.h"
#include "listfile/listreader.h"
#include "viewer/folderviews.h"
#include "viewer/treemappainter.h"

#include "benchclock.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

using namespace zorvik;

namespace {

constexpr int runs = 5;
constexpr std::size_t recordCount = 1'000'000;

template <typename F>
double best(F &&f)
{
    double least = 1e9;
    for (int i = 0; i < runs; ++i)
        least = std::min(least, timed(f));
    return least;
}

/// A list of a disc: folders made depth-first, each with a run of files.
QByteArray benchList()
{
    std::mt19937 random(11);
    std::string text;
    text.reserve(recordCount * 90);
    std::vector<std::string> stack{"/media/disc"};
    const char *extensions[] = {"jpg", "txt", "mp3", "gz", "html", "c", "h", "png", "pdf", "iso", "zip", ""};
    std::size_t written = 0;
    int folder = 0;
    while (written < recordCount) {
        // Down one level, or back up some, as a walk of a real tree goes.
        if (stack.size() < 8 && random() % 3 != 0)
            stack.push_back(stack.back() + "/dir" + std::to_string(folder++));
        else if (stack.size() > 1)
            stack.resize(stack.size() - std::min<std::size_t>(stack.size() - 1, 1 + random() % 3));
        const std::size_t files = std::min<std::size_t>(recordCount - written, random() % 33);
        for (std::size_t f = 0; f < files; ++f, ++written) {
            const auto kind = random() % 100;
            std::string size;
            if (kind < 30)
                size = std::to_string(random() % 1024) + "B";
            else if (kind < 85)
                size = std::to_string(1 + random() % 999) + "KB";
            else if (kind < 99)
                size = std::to_string(1 + random() % 999) + "." + std::to_string(random() % 10) + "MB";
            else
                size = std::to_string(1 + random() % 4) + "." + std::to_string(random() % 10) + "GB";
            const char *extension = extensions[random() % std::size(extensions)];
            text += "\"HDD\",\"file" + std::to_string(written) + (*extension ? "." : "") + extension + "\",\"" + size
                + "\",\"" + stack.back() + "\",\"20" + std::to_string(10 + random() % 15) + "/0"
                + std::to_string(1 + random() % 9) + "/1" + std::to_string(random() % 10) + "\",\"\"\r\n";
        }
    }
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("disc.csv"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(benchList()) < 0)
            return 1;
    }
    NoProgress progress;
    const ListRead read = readListFile(path, progress);
    if (read.store->count() != recordCount) {
        std::fprintf(stderr, "read %zu records\n", read.store->count());
        return 1;
    }
    std::shared_ptr<const FolderTree> tree;
    const double build = best([&] { tree = std::make_shared<const FolderTree>(FolderTree::build(read.store)); });
    std::printf("folder tree of %zu records, %zu folders: %.3f s (target < 0.5 s)\n", recordCount,
                tree->nodes().size(), build);

    auto table = std::make_shared<FactsTable>();
    table->records.resize(recordCount);
    for (std::size_t r = 0; r < recordCount; ++r)
        table->records[r].size = tree->bytes(std::uint32_t(r)) + std::int64_t(r % 7);
    LoadedFacts facts;
    facts.state = FactsState::Matching;
    facts.table = table;
    const double withFacts = best([&] { (void)FolderTree::build(read.store, facts); });
    std::printf("folder tree with exact sizes from facts: %.3f s\n", withFacts);

    const double stats = best([&] { (void)listStatistics(*tree); });
    std::printf("statistics: %.3f s\n", stats);

    TreemapOptions options;
    options.width = 1600;
    options.height = 900;
    TreemapLayout layout;
    const double laidOut = best([&] { layout = layoutTreemap(*tree, tree->root(), options); });
    std::printf("treemap layout at 1600x900: %.3f s, %zu rectangles of a pixel or more (target < 0.5 s)\n", laidOut,
                layout.rects.size());

    TreemapPicture picture = treemapPicture(*tree, tree->root(), 1600, 900);
    const double painted = best([&] { (void)treemapImage(picture); });
    std::printf("whole picture painted with QPainter: %.3f s\n", painted);
    const double png = best([&] { (void)pngFromRgb(treemapPixels(picture), picture.width, picture.height); });
    std::printf("PNG of the picture (own raster, zlib): %.3f s\n", png);

    TreemapView view;
    view.resize(1600, 900);
    view.setTree(tree);
    view.show();
    QApplication::processEvents();
    int step = 0;
    const double hover = best([&] {
        // A move to another rectangle: the marks of the one left and the one entered are repainted.
        for (int i = 0; i < 20; ++i, ++step) {
            const QPointF at(100 + (step * 37) % 1300, 100 + (step * 53) % 700);
            QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(&view, &move);
            view.repaint();
        }
    }) / 20;
    std::printf("repaint on hover: %.2f ms (target < 50 ms)\n", hover * 1000);
    int width = 1600;
    const double resized = best([&] {
        width = width == 1600 ? 1500 : 1600;
        view.resize(width, 900);
        view.repaint();
    });
    std::printf("repaint on resize (the last picture stretched until the size rests): %.2f ms (target < 50 ms)\n",
                resized * 1000);
    const double relaid = best([&] {
        width = width == 1600 ? 1500 : 1600;
        view.resize(width, 900);
        QApplication::processEvents();
        view.showFolder(tree->root());
        picture = treemapPicture(*tree, tree->root(), width, 900);
        (void)treemapImage(picture);
    });
    std::printf("new layout and picture once the size rests: %.3f s\n", relaid);
    return 0;
}
