#pragma once

#include <QString>

namespace zorvik {

/// Texts that stand in more than one module: defined once here, used everywhere.
namespace common_text {
inline QString programName() { return QStringLiteral("Zorvik"); }
inline QString version() { return QStringLiteral("1.12"); }
/// The caption of both windows.
inline QString windowTitle() { return programName() + QStringLiteral("Ver") + version(); }
/// The title of every message that tells of a fault.
inline QString errorTitle() { return QStringLiteral("エラー"); }
/// The title of every closing message, and the menu entry that ends the program.
inline QString endTitle() { return QStringLiteral("終了"); }
} // namespace common_text

} // namespace zorvik
