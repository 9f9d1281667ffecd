#pragma once

#include "compare/pairing.h"
#include "listfile/recordstore.h"
#include "viewer/gridlayout.h"
#include "search/searchmatcher.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace zorvik {

/// The variables the viewer's actions share. It starts empty with each
/// opening of the viewer. Counts are not 16-bit: every record of a list is
/// kept and counted.
struct ViewerState {
    int SelectedRow = headingRow; ///< grid row of the cell last clicked; the headings before any click
    int SelectedCol = 0;          ///< grid column of the cell last clicked
    std::shared_ptr<const RecordStore> List1 = RecordStore::empty(); ///< the loaded list (a comparison's base list)
    QString List1Path; ///< the file the loaded list was read from
    std::shared_ptr<const RecordStore> List2 = RecordStore::empty(); ///< a comparison's compared list
    qsizetype PairCount = 0; ///< the pair rows the last comparison shows (0 when the grid shows no pairs)
    /// The last comparison's pairs, by their row numbers less one, with their certainties as last confirmed.
    std::shared_ptr<const std::vector<ListPair>> Pairs;
    QString BaseListPath; ///< the last comparison's base list, beside which its renames' undo file goes
    /// How Command2 and the find in every list match names; all off is the plain search.
    SearchOptions searchOptions;

    qsizetype List1Count() const { return qsizetype(List1->count()); }
    qsizetype List2Count() const { return qsizetype(List2->count()); }
};

} // namespace zorvik
