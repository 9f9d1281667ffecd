#pragma once

#include "platform/failure.h"
#include "listfile/listrecord.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zorvik {

class RecordStore;

/// Whether a target that is a symbolic link is written through. A name the
/// user typed or chose may be a link meant to lead elsewhere; a name the
/// program makes up itself (the merged list, an undo file, a log) is never
/// followed, so a link someone planted under it cannot steer the write to
/// another file: the link itself is replaced.
enum class FollowLinks { Yes, No };

/// Bytes read back at a time when a file turns UTF-8; tests make it small
/// to cut records at many places.
inline std::size_t listFileUtf8SwitchBlock = std::size_t(8) << 20;

/// Writes list files and logs: every field between double quotes, a comma
/// between fields, CR LF after the last; an absent field is written as
/// nothing. The file is CP932 while every text fits; at the first text that
/// does not, what was written is rewritten as UTF-8 with a BOM and writing
/// goes on in UTF-8, so no name is ever lost. That rewrite reads the
/// written file back block by block into a new hidden file: one more pass,
/// in memory of a block. Output is buffered; the first
/// failed write (a full disk) is reported by that call and every later one.
///
/// A field holding a double quote cannot be written so that it reads back
/// (the reader ends the field there): every writing call refuses such a
/// record whole with FailureNumber::RecordRefused, writes nothing of it and
/// stays usable for the next record. The caller decides what to tell.
///
/// The text goes to a hidden file beside the target, ".NAME.XXXXXX", which no list pattern matches; close() syncs it
/// and renames it over the target, so readers see the earlier file whole or
/// the new one whole, never a part. A failure, discard() or destruction
/// without close() removes it and leaves the earlier file as it was; so do
/// TERM, INT and HUP where the program asked removeTemporaryFilesOnSignals().
/// A replaced file's permissions are kept, and its owner and group when
/// running as root.
class ListFileWriter {
public:
    ListFileWriter();
    ~ListFileWriter(); ///< discards a replacing file; closes a FIFO or device written in place
    ListFileWriter(const ListFileWriter &) = delete;
    ListFileWriter &operator=(const ListFileWriter &) = delete;

    /// Starts a file at `path`; an open writer is discarded first. A target
    /// that is no regular file (a FIFO, /dev/full) cannot be replaced by a
    /// rename and is written in place; a regular file never is. With
    /// FollowLinks::No a link at `path` is replaced by the new file.
    Status open(const QString &path, FollowLinks links = FollowLinks::Yes);
    Status WriteRecord(std::span<const std::optional<QString>> fields);
    /// The same from UTF-8 texts (well-formed, as a reader gives them), so
    /// copied fields need no QString on the way.
    Status WriteRecord(std::span<const std::optional<std::string_view>> utf8Fields);
    Status WriteRecord(const ListRecord &record);
    /// Records `first` to `first + count` of `store`, each as `fieldCount`
    /// fields (those past the store's own absent), the same bytes as writing
    /// them one by one; many records are encoded on several threads. With
    /// `refused`, a record the writer refuses is left out, its index added
    /// there, and the rest are written; without it, the first such record
    /// ends the call with RecordRefused, the records before it written.
    Status WriteRecords(const RecordStore &store, std::size_t first, std::size_t count, int fieldCount,
                        std::vector<std::size_t> *refused = nullptr);
    /// WriteRecords for a store whose text is a list's own clean CP932
    /// bytes (ListReadTuning::keepCp932), with the same bytes as a result:
    /// while the file is CP932, a record whose bytes are just what writing
    /// its decoded fields would write is copied as they are, runs of such
    /// records in one piece; any other record is decoded and written.
    Status WriteCp932Records(const RecordStore &store, std::size_t first, std::size_t count, int fieldCount,
                             std::vector<std::size_t> *refused = nullptr);
    /// A log line: one text field.
    Status WriteLine(const QString &text);
    /// Flushes and closes; a replacing file is also synced and renamed over
    /// the target. On any failure the target is left untouched and the failure
    /// returned. Safe to call twice.
    Status close();
    /// Ends without keeping anything: the unfinished replacing file is
    /// removed; a FIFO or device loses what is still buffered.
    void discard();
    bool isOpen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zorvik
