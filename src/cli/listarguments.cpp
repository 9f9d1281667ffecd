/*
 * Reads the lists named on a command line and turns trouble with them into messages on standard
 * error. readListArgument() serves commands that take one list at a time; readAndPair() reads two
 * lists and their facts on four threads and pairs them once both are known to be whole. Both
 * report through reported(), which passes broken lists and other layouts to printListFailure().
 * The file also holds the text search options that name-searching commands share.
 */
#include "cli/listarguments.h"

#include "cli/clidialogs.h"
#include "cli/cliparse.h"
#include "cli/clitexts.h"
#include "cli/commands.h"
#include "cli/printer.h"
#include "platform/parallel.h"
#include "platform/progress.h"
#include "listfile/listreader.h"
#include "compare/comparetexts.h"
#include "compare/factsahead.h"

namespace zorvik::cli {

namespace {

/// Says on standard error why a list was not read whole.
ListArgument reported(const QString &path, ListRead read, const QString &prefix)
{
    if (read.end != WorkEnd::Done) {
        // The reader names the path in its reason already.
        if ((read.failure && read.failure->is(FailureNumber::InputPastEnd)) || read.layout)
            printListFailure(prefix, path, read.failure.value_or(Failure{}), read.layout);
        else
            printError(prefix + QStringLiteral(": ")
                       + (read.failure ? read.failure->reason : path + QStringLiteral(": cannot be read")));
    }
    // The store is handed back even when the list broke off, so the caller must look at whole
    // before relying on it.
    return {std::move(read.store), read.end == WorkEnd::Done};
}

} // namespace

void printListFailure(const QString &prefix, const QString &path, const Failure &failure,
                      const std::optional<LayoutMismatch> &layout)
{
    // A broken list is tested first, so it gets its own message even when a layout mismatch is
    // given too.
    if (failure.is(FailureNumber::InputPastEnd))
        printError(prefix + QStringLiteral(": ") + path + QStringLiteral(": ") + shownLines(brokenListMessage()));
    else if (layout)
        printError(prefix + QStringLiteral(": ") + path + QStringLiteral(": ")
                   + shownLines(cli_text::otherLayout(path, *layout)));
    else
        printError(prefix + QStringLiteral(": ") + failureText(path, failure));
}

ListArgument readListArgument(const QString &path, const QString &prefix)
{
    NoProgress progress;
    return reported(path, readListFile(path, progress), prefix);
}

std::optional<PairedLists> readAndPair(const QString &basePath, const QString &comparedPath, const QString &prefix)
{
    // Both lists are read at once, and the compared one indexed while the base
    // one may still be read; the compared one is spoken of only when the base
    // one was read whole.
    // The facts files are read while the lists are read and the index built.
    ListRead comparedRead;
    // Stays empty unless the compared list was read whole, as an index over part of a list would
    // miss partners.
    std::optional<PairingIndex> index;
    PairedLists lists;
    // Each worker writes only its own variables: the base list, the compared list with its index,
    // and one facts result each. That is why no lock is needed, and why nothing may read another
    // worker's result before the join.
    forkJoin(4, [&](unsigned worker) {
        switch (worker) {
        case 0:
            lists.base = readListArgument(basePath, prefix);
            return;
        case 1: {
            NoProgress progress;
            // Read without reporting, unlike the base list, so that its message can wait until the
            // base list is known to be whole.
            comparedRead = readListFile(comparedPath, progress);
            if (comparedRead.end == WorkEnd::Done)
                index.emplace(*comparedRead.store);
            return;
        }
        case 2:
            lists.baseFacts = loadFactsAhead(basePath);
            return;
        default:
            lists.comparedFacts = loadFactsAhead(comparedPath);
            return;
        }
    });
    if (!lists.base.whole)
        return std::nullopt;
    lists.compared = reported(comparedPath, std::move(comparedRead), prefix);
    if (!lists.compared.whole)
        return std::nullopt;
    // Settling needs the record counts, which are known only now that both lists are whole.
    lists.baseFacts = settleFactsAhead(std::move(lists.baseFacts), basePath, lists.base.store->count());
    lists.comparedFacts = settleFactsAhead(std::move(lists.comparedFacts), comparedPath, lists.compared.store->count());
    // Ignored facts are only mentioned; the pairing goes on.
    for (const LoadedFacts *facts : {&lists.baseFacts, &lists.comparedFacts})
        if (facts->state == FactsState::Ignored)
            printError(prefix + QStringLiteral(": ") + shownLines(comparetexts::factsIgnored(facts->message)));
    // The index is certain to be filled here: a compared list that is whole ended as Done, the
    // condition under which the worker built it.
    lists.pairing = findPairs(*lists.base.store, *index, maxPairRows, factsOf(lists.baseFacts), factsOf(lists.comparedFacts));
    // Past maxPairRows the lists are refused altogether and no partial set of pairs is returned.
    if (lists.pairing.tooMany) {
        printError(prefix + QStringLiteral(": ") + shownLines(comparetexts::tooManyPairs(maxPairRows)));
        return std::nullopt;
    }
    return lists;
}

// Fixes the order of the arguments for all derived commands: the place to search first, TEXT
// second. FindCommand::run() reads them by these positions.
NameSearchCommand::NameSearchCommand(const char *name, const char *summary, const char *synopsis,
                                     const char *description, const QString &where, const QString &whereDescription)
    : Command(name, summary, synopsis, description, 2, 2)
    , m_ignoreCase(QStringLiteral("ignore-case"), QStringLiteral("Letters match whatever their case."))
    , m_ignoreWidth(QStringLiteral("ignore-width"), QStringLiteral("Full-width and half-width forms match."))
    , m_ignoreKana(QStringLiteral("ignore-kana"), QStringLiteral("Hiragana and katakana match."))
    , m_wildcards(QStringLiteral("wildcards"),
                  QStringLiteral("TEXT is a pattern for the whole name: * any run of characters, ? one."))
{
    addArgument(where, whereDescription);
    addArgument(QStringLiteral("TEXT"), QStringLiteral("the text a file name must hold"));
    for (const QCommandLineOption &option : {m_ignoreCase, m_ignoreWidth, m_ignoreKana, m_wildcards})
        addOption(option);
}

SearchOptions NameSearchCommand::searchOptions(const CommandLine &line) const
{
    // Gathers the four switches for the matcher; each is independent, so any mix of them can be
    // set.
    SearchOptions o;
    o.ignoreCase = line.isSet(m_ignoreCase);
    o.ignoreWidth = line.isSet(m_ignoreWidth);
    o.ignoreKana = line.isSet(m_ignoreKana);
    o.wildcards = line.isSet(m_wildcards);
    return o;
}

} // namespace zorvik::cli
