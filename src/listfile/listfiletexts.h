#pragma once

#include "platform/texts.h"

#include <QString>

namespace zorvik {

/// The message every reader shows when a list ends in the middle of a record.
inline QString brokenListMessage()
{
    return QStringLiteral("Dataが不正です\rファイル名にカンマや\"が使用されてる可能性があります");
}
/// The message a reader shows for a list larger than it can hold.
inline QString listTooLargeMessage() { return QStringLiteral("リストが大きすぎるため読み込めません"); }

} // namespace zorvik
