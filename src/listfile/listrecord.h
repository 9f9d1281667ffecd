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

/// The message every reader shows when a list ends in the middle of a record.
inline QString brokenListMessage()
{
    return QStringLiteral("Dataが不正です\rファイル名にカンマや\"が使用されてる可能性があります");
}
inline QString brokenListTitle() { return QStringLiteral("エラー"); }
/// The message a reader shows for a list larger than it can hold.
inline QString listTooLargeMessage() { return QStringLiteral("リストが大きすぎるため読み込めません"); }

} // namespace zorvik
