#pragma once

#include "tools/mergelists.h"

namespace zorvik {

/// Fields a record of the two old layouts the conversions read.
inline constexpr int oldLayout108Fields = 4;
inline constexpr int oldLayout110Fields = 5;

struct ConvertRequest {
    int fieldCount = oldLayout110Fields; ///< N: fields of an old record
};

struct ConvertOutcome {
    ActionEnd end = ActionEnd::NothingChosen;
    std::optional<Failure> failure;
    QString listPath;
    qint64 recordsWritten = 0;
    /// Records left out of the converted list; the closing message counts them.
    QList<LeftOutRecord> leftOut;
};

/// Brings a chosen list up one layout in place: open dialog, every record read
/// as one line of N fields and written back as its N texts and one absent
/// field, the first record included. The new list replaces the old one only
/// once it is whole; a list that ends inside a record gets the broken-list
/// message, a list with a line of other than N fields (another layout, one
/// converted already, uneven lines) a message saying what it seems to be, and
/// either stays as it was. Every other failure ends it silently.
ConvertOutcome ConvertOldList(const ConvertRequest &request, Dialogs &dialogs, WorkRunner &runner);

} // namespace zorvik
