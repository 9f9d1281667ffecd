#pragma once

#include "search/findinlists.h"
#include "viewer/viewercontext.h"

#include <memory>

namespace zorvik {

/// Names for a message, one a line: the first twenty, then how many more.
QString namesOfUnread(const QStringList &names);

/// The find's lists as the grid shows them: those with hits, each named by
/// its file name.
std::shared_ptr<const FoundLists> foundListsOf(FindResult &&result);

/// Asks for a folder and a text and shows every record of the folder's lists
/// whose file name the text finds under the viewer's search options, each
/// beside the list it came from. The lists are read on the runner, several at
/// a time; the loaded list is not changed. A cancelled question or an empty
/// text asks nothing more and changes nothing, as does a cancelled reading.
/// Lists not read to their end are named in a message after the hits of their
/// whole records are shown. Returns true when the grid's rows were replaced.
bool SearchAllLists(ViewerContext &context);

/// Loads the list a find's row came from, as LoadList does, and makes the
/// hit's record the current row. False, doing nothing, for a row that is no
/// find's.
bool OpenFoundList(ViewerContext &context, int row);

} // namespace zorvik
