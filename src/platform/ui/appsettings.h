#pragma once

#include "platform/remembered.h"

#include <QString>

class QWidget;

namespace zorvik {

/// A window's size and place as it was last closed, under `key`; false when none was kept.
bool restoreWindowGeometry(QWidget &window, const QString &key);
void saveWindowGeometry(const QWidget &window, const QString &key);

} // namespace zorvik
