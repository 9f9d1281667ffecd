#pragma once

#include "platform/failure.h"
#include "platform/progress.h"
#include "viewer/recordstore.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace zorvik {

/// What reading a list gives: the records read whole, in file order, and the
/// failure that ended the reading early, if any (InputPastEnd for a record
/// cut short, Cancelled when the user stopped it, anything else for a file
/// that could not be read).
struct ListRead {
    std::shared_ptr<const RecordStore> store = RecordStore::empty();
    std::optional<Failure> failure;
};

/// The progress total of a list read: 1.05 times the file's length.
qint64 listReadTotal(qint64 fileLength);

/// What one record advances the progress by: the characters of DriveLabel,
/// FileName, SizeText and Folder, and twice those of CrcText.
qint64 listReadAdvance(const RecordStore::RecordSpans &spans, const char *text);

/// Reads a list file into a record store. The file is mapped and decoded in
/// chunks cut at line ends, dropping each chunk's pages once decoded, so the
/// peak stays near the decoded text plus the field table.
ListRead readListStore(const QString &path, Progress &progress);

/// Cuts decoded UTF-8 text into records (`total` is the progress total).
ListRead parseListText(std::string text, Progress &progress, qint64 total, const QString &name = {});

} // namespace zorvik
