/*
 * Turns the entries of a verification into what its rows show: a label number for each entry and a
 * record of texts. labelIndex and labels share one numbering, so a number from the first picks its
 * text in the vector from the second. shownRecords builds one record per entry in entry order,
 * taking the list's fields and, where the disk differs, joining both sides with an arrow.
 * showsListRecord tells from the entry alone when that joining cannot happen, so its rule has to
 * follow the statuses that shownRecords joins.
 */
#include "verify/verifylist.h"

#include <QChar>

#include <array>

namespace zorvik {

namespace {

QString textOf(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

} // namespace

namespace verifyrows {

std::uint32_t labelIndex(const VerifyEntry &entry)
{
    // Changed takes 1 to 7 straight from its bits, so size and CRC together (1 + 4) give 5, while
    // the other statuses use the numbers around that range. A Changed entry without bits would
    // share 0 with Unchanged.
    switch (entry.status) {
    case VerifyStatus::Unchanged:
        return 0;
    case VerifyStatus::Changed:
        return entry.changes & 7u; // 1 to 7
    case VerifyStatus::Missing:
        return 8;
    case VerifyStatus::New:
        return 9;
    case VerifyStatus::Unreadable:
        return 10;
    case VerifyStatus::Damaged:
        return 11;
    case VerifyStatus::Moved:
        return 12;
    case VerifyStatus::TextsMatch:
        return 13;
    }
    return 0;
}

std::shared_ptr<const std::vector<std::string>> labels(
    const std::function<QString(VerifyStatus status, std::uint8_t changes)> &name)
{
    // Sized up front because the slots are written by index: 8 for Unchanged and the seven bit
    // sets, then 6 more statuses, make labelCount. A new status needs a slot here, a case in
    // labelIndex and a larger count.
    auto out = std::make_shared<std::vector<std::string>>(labelCount);
    (*out)[0] = name(VerifyStatus::Unchanged, 0).toStdString();
    for (std::uint8_t changes = 1; changes < 8; ++changes)
        (*out)[changes] = name(VerifyStatus::Changed, changes).toStdString();
    (*out)[8] = name(VerifyStatus::Missing, 0).toStdString();
    (*out)[9] = name(VerifyStatus::New, 0).toStdString();
    (*out)[10] = name(VerifyStatus::Unreadable, 0).toStdString();
    (*out)[11] = name(VerifyStatus::Damaged, 0).toStdString();
    (*out)[12] = name(VerifyStatus::Moved, 0).toStdString();
    (*out)[13] = name(VerifyStatus::TextsMatch, 0).toStdString();
    return out;
}

bool showsListRecord(const VerifyEntry &entry)
{
    return entry.record != VerifyEntry::none && entry.status != VerifyStatus::Changed
           && entry.status != VerifyStatus::Damaged && entry.status != VerifyStatus::Moved;
}

std::shared_ptr<const RecordStore> shownRecords(const RecordStore &list, const VerifyResult &result)
{
    return shownRecords(list, result.entries, result.found);
}

std::shared_ptr<const RecordStore> shownRecords(const RecordStore &list, std::span<const VerifyEntry> entries,
                                                const std::vector<FoundFile> &foundFiles)
{
    std::vector<ListRecord> records;
    records.reserve(entries.size());
    // "list text→disk text"
    const auto change = [](std::string_view listed, const std::string &found) {
        return textOf(listed) + QChar(0x2192) + textOf(found);
    };
    std::array<std::string_view, listRecordFieldCount> fields;
    // Reads whatever list.fields last put in the shared array, so that call must come first for
    // each entry.
    const auto field = [&fields](ListField which) { return fields[std::size_t(which)]; };
    for (const VerifyEntry &entry : entries) {
        // An entry without a list record must have a found file, because the branch below reads it
        // unchecked. An entry with a record may have none and then shows the list's texts alone.
        const FoundFile *found = entry.found == VerifyEntry::none ? nullptr : &foundFiles[entry.found];
        ListRecord shown;
        if (entry.record == VerifyEntry::none) {
            shown.FileName = textOf(found->fileName);
            shown.SizeText = textOf(found->sizeText);
            shown.Folder = textOf(found->folder);
            shown.DateText = textOf(found->dateText);
            shown.CrcText = textOf(found->crcText);
        } else {
            list.fields(entry.record, fields);
            // A changed or damaged file's differing fields; a moved file's new place.
            const bool changed = entry.status == VerifyStatus::Changed || entry.status == VerifyStatus::Damaged;
            const bool moved = entry.status == VerifyStatus::Moved;
            const auto shownField = [&](ListField which, VerifyChange bit, const std::string *listed,
                                        const std::string *disk) {
                const std::string_view text = field(which);
                // A bit that is not set keeps the list's text: with changes 5, size and CRC get
                // arrows and the date stays as listed.
                if (!changed || !(entry.changes & bit))
                    return textOf(text);
                // The exact listed value replaces the rounded text when there is one, as otherwise
                // both sides of the arrow could read the same. CRC has no such value and passes
                // null.
                return change(listed && !listed->empty() ? std::string_view(*listed) : text, *disk);
            };
            const auto movedField = [&](ListField which, const std::string &now) {
                const std::string_view text = field(which);
                // Name and folder are compared separately, so a file moved under the same name
                // gets an arrow in its folder only.
                return moved && text != now ? change(text, now) : textOf(text);
            };
            shown.DriveLabel = textOf(field(ListField::DriveLabel));
            shown.FileName = found ? movedField(ListField::FileName, found->fileName) : textOf(field(ListField::FileName));
            shown.Folder = found ? movedField(ListField::Folder, found->folder) : textOf(field(ListField::Folder));
            shown.SizeText = found ? shownField(ListField::SizeText, SizeChanged, &found->listedSizeText, &found->sizeText)
                                   : textOf(field(ListField::SizeText));
            shown.DateText = found ? shownField(ListField::DateText, DateChanged, &found->listedDateText, &found->dateText)
                                   : textOf(field(ListField::DateText));
            shown.CrcText = found ? shownField(ListField::CrcText, CrcChanged, nullptr, &found->crcText)
                                  : textOf(field(ListField::CrcText));
        }
        records.push_back(std::move(shown));
    }
    return RecordStore::fromRecords(records);
}

} // namespace verifyrows

} // namespace zorvik
