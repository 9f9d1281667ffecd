#include "listfile/factsfile.h"

// Placeholder bodies so every module can build against the declarations
// while the format itself is written; each says it cannot do the work yet.

namespace zorvik {

namespace {
Failure notYet() { return Failure{FailureNumber::Other, QStringLiteral("facts files are not supported yet")}; }
} // namespace

QString factsPathFor(const QString &listPath) { return listPath + QStringLiteral(".facts"); }

Result<ListIdentity> identifyList(const QString &) { return notYet(); }

QByteArray factsText(const FactsTable &) { return {}; }

Result<FactsTable> parseFacts(std::string_view, std::size_t) { return notYet(); }

Status writeFactsBeside(const QString &, const FactsTable &) { return notYet(); }

Status removeFactsBeside(const QString &) { return {}; }

LoadedFacts loadFactsBeside(const QString &, std::size_t) { return {}; }

} // namespace zorvik
