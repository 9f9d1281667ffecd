#pragma once

#include "cli/command.h"
#include "compare/pairing.h"
#include "listfile/listlayout.h"
#include "listfile/recordstore.h"
#include "search/searchmatcher.h"

#include <QCommandLineOption>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::cli {

/// A list named on the command line: its records read whole, and whether
/// it broke off (the broken-list message or the system's reason was then
/// printed on standard error, after `prefix` and the list's path).
struct ListArgument {
    std::shared_ptr<const RecordStore> store;
    bool whole = false;
};
ListArgument readListArgument(const QString &path, const QString &prefix);

/// Says on standard error, after `prefix` and the list's path, why the list
/// at `path` was not read whole: the broken-list message, the layout it seems
/// to have, or the system's reason.
void printListFailure(const QString &prefix, const QString &path, const Failure &failure,
                      const std::optional<LayoutMismatch> &layout = std::nullopt);

/// Two lists read whole, the facts beside each, and their pair rows.
struct PairedLists {
    ListArgument base;
    ListArgument compared;
    LoadedFacts baseFacts;
    LoadedFacts comparedFacts;
    Pairing pairing;
};
/// Reads both lists and the facts beside them, and pairs them; nothing,
/// after its message on standard error, when a list cannot be read whole or
/// the pairs are too many. A facts file that does not belong to its list is
/// said on standard error and left unused.
std::optional<PairedLists> readAndPair(const QString &basePath, const QString &comparedPath, const QString &prefix);

class CommandLine;

/// A command that searches file names: its first argument (`where`, a list or
/// a folder of lists), then TEXT, and the search options.
class NameSearchCommand : public Command {
protected:
    NameSearchCommand(const char *name, const char *summary, const char *synopsis, const char *description,
                      const QString &where, const QString &whereDescription);
    SearchOptions searchOptions(const CommandLine &line) const;

private:
    const QCommandLineOption m_ignoreCase;
    const QCommandLineOption m_ignoreWidth;
    const QCommandLineOption m_ignoreKana;
    const QCommandLineOption m_wildcards;
};

} // namespace zorvik::cli
