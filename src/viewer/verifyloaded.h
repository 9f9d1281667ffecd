#pragma once

#include "viewer/viewercontext.h"
#include "verify/verifylist.h"

#include <QString>

namespace zorvik {

/// The window's words for a row's status: "一致", "変更（サイズ・日付）", "欠落", "新規", "読取不可",
/// "破損（内容のみ相違）", "移動", "表記のみ一致".
QString verifyStatusText(VerifyStatus status, std::uint8_t changes);

/// Panel 1 after a verification: the row count, then the count of each
/// status, then the files left out when there are any.
QString verifyCountText(const VerifyResult &result);

/// One grid row per entry, numbered from 1, each with its label.
std::vector<GridRow> verifyGridRows(const VerifyResult &result);

/// The verify button: looks at the files of the loaded list, where the list
/// says they are (Yes) or under a folder the user chooses (No, then the
/// folder dialog; a cancel there ends it), on the runner, and shows each
/// record's status, then the new files, in the verification layout. With no
/// list loaded it says so. Files and folders that could not be read are then
/// named by the system's reason in one message, and a facts file that does
/// not belong to the list by why it was not used. A stop leaves the grid as it
/// was. Returns true when the grid's rows were replaced.
bool VerifyLoadedList(ViewerContext &context);

} // namespace zorvik
