#pragma once

#include "listfile/listlayout.h"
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

/// A list whose lines are no records of six fields: what it seems to be,
/// and the File menu's conversions that make it one.
inline QString otherLayoutListMessage(const LayoutMismatch &m)
{
    switch (m.layout) {
    case ListLayout::Layout108:
        return QStringLiteral("このリストは 1.08 の形式（1行に4項目）のようです。\r"
                              "メイン画面の「1.08から1.09にコンバート」、続けて「1.10から1.11にコンバート」で"
                              "変換してから開いてください。");
    case ListLayout::Layout109:
    case ListLayout::Layout110:
        return QStringLiteral("このリストは %1 の形式（1行に5項目）のようです。\r"
                              "メイン画面の「1.10から1.11にコンバート」で変換してから開いてください。")
            .arg(layoutVersion(m.layout));
    case ListLayout::OtherCount:
        return QStringLiteral("このリストはどの行も%1項目で、リストの形式（1行に6項目）と違うため読み込めません。")
            .arg(m.layoutFields);
    case ListLayout::Layout111:
    case ListLayout::Current:
    case ListLayout::Uneven: break;
    }
    return QStringLiteral("%1 行目が%2項目で、ほかの行と項目の数が違うため読み込めません。\r"
                          "ファイル名にカンマや\"が使用されているか、形式の違うリストが混ざっている可能性があります。")
        .arg(m.line)
        .arg(m.lineFields);
}

} // namespace zorvik
