#include "copies/readeachlist.h"

#include "search/findinlists.h"

#include <utility>

namespace zorvik {

bool readEachList(const QStringList &paths, Progress &progress, unsigned workers, const OnList &onList)
{
    return forEachListFile(paths, progress, workers, [&](unsigned worker, std::size_t i, Progress &read) {
        ListRead list = readListForFind(paths[qsizetype(i)], read);
        if (list.end == WorkEnd::Cancelled)
            return;
        // Facts are trusted only for a list read whole: they name its every record.
        const LoadedFacts facts = list.failure ? LoadedFacts{} : loadFactsBeside(paths[qsizetype(i)], list.store->count());
        onList(worker, i, std::move(list), facts);
    });
}

} // namespace zorvik
