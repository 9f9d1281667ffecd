#pragma once

#include "listfile/factsfile.h"

#include <QString>

#include <cstddef>

namespace zorvik {

/// Reads the facts beside a list while the list itself is still being read,
/// so that neither waits for the other: the record count the facts file's
/// heading gives stands for the list's until settleFactsAhead checks it.
LoadedFacts loadFactsAhead(const QString &listPath);

/// The facts read ahead, kept only when they hold exactly as many records as
/// the list read meanwhile; otherwise ignored, saying why.
LoadedFacts settleFactsAhead(LoadedFacts facts, const QString &listPath, std::size_t recordCount);

} // namespace zorvik
