#pragma once

#include <QString>

namespace zorvik {

/// One record of a list file in the current layout: six texts in this order.
struct ListRecord {
    QString DriveLabel;
    QString FileName;
    QString SizeText;
    QString Folder;
    QString DateText;
    QString CrcText;

    bool operator==(const ListRecord &) const = default;
};

inline constexpr int listRecordFieldCount = 6;

} // namespace zorvik
