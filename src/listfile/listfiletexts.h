#pragma once

#include "platform/texts.h"

#include <QString>

#include <cstdint>

namespace zorvik {

/// The message every reader shows when a list ends in the middle of a record.
inline QString brokenListMessage()
{
    return QStringLiteral("Dataが不正です\rファイル名にカンマや\"が使用されてる可能性があります");
}
/// The message a reader shows for a list larger than it can hold.
inline QString listTooLargeMessage() { return QStringLiteral("リストが大きすぎるため読み込めません。"); }

/// Why the facts file `name` beside a list is not used: it was written for
/// the list as it was before an edit, a replacement or a conversion.
inline QString factsForAnotherListMessage(const QString &name)
{
    return QStringLiteral("%1 はこのリストのものではありません（リストが編集・置換・変換された可能性があります）。"
                          "使わずに続けます。").arg(name);
}
/// Why the facts file `name` is not used: it cannot be read as one.
inline QString factsUnreadableMessage(const QString &name, const QString &reason)
{
    return QStringLiteral("%1 は読めないため使いません（%2）。").arg(name, reason);
}
/// Why the facts file `name` is not used: it holds facts for another number of records.
inline QString factsRecordCountMessage(const QString &name, std::uint64_t facts, std::uint64_t records)
{
    return QStringLiteral("%1 のレコード数（%2）がリストのレコード数（%3）と違うため使いません。")
        .arg(name).arg(facts).arg(records);
}

} // namespace zorvik
