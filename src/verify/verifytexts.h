#pragma once

#include <QString>

/// Texts of the verification that the window and the command line both say.
namespace zorvik::verifytexts {

inline QString verifyTitle() { return QStringLiteral("照合"); }
/// Why a record under a chosen root is not looked at.
inline QString verifyLeavesRoot(const QString &folder, const QString &root)
{
    return QStringLiteral("%1: the folder leads out of %2, not looked at").arg(folder, root);
}

} // namespace zorvik::verifytexts
