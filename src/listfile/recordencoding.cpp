/*
 * Encodes a run of a store's records to CP932 in one buffer, in order, and stops at the first it
 * cannot take, so first + fitted is where a caller goes on.
 */
#include "listfile/recordencoding.h"

namespace zorvik {

void encodeSlice(const RecordStore &store, int fieldCount, std::size_t first, std::size_t count, bool leaveOutRefused,
                 EncodedSlice &out)
{
    StoredRecord fieldsOf(store, fieldCount);
    out.bytes.clear();
    out.fitted = 0;
    out.refused.clear();
    for (std::size_t r = first; r < first + count; ++r) {
        const auto fields = fieldsOf(r);
        if (holdsQuote(fields)) {
            if (!leaveOutRefused)
                return; // the caller meets the refusal writing it one by one
            out.refused.push_back(r);
            // A left-out record counts as well, which keeps fitted an offset from first.
            ++out.fitted;
            continue;
        }
        const std::size_t at = out.bytes.size();
        const std::size_t room = recordRoom(fields);
        out.bytes.resize(at + room);
        char *end = writeRecordInto(fields, out.bytes.data() + at, encodeCp932FromUtf8Into);
        if (!end) {
            // Drops the half-written record, so bytes ends with a whole one.
            out.bytes.resize(at);
            return;
        }
        out.bytes.resize(std::size_t(end - out.bytes.data()));
        ++out.fitted;
    }
}

} // namespace zorvik
