#pragma once

#include "platform/failure.h"

namespace zorvik {

/// How one run of a list tool ended.
enum class ToolEnd {
    NothingChosen, ///< the dialog was cancelled or gave an empty answer
    Done,          ///< the new list is in place and the closing message shown
    Cancelled,     ///< the user stopped the work; no file changed
    Failed,        ///< a failure ended it; `failure` tells which
};

/// Ends a tool's outcome by `failure`: a stop is no failure of its own.
template <typename Outcome>
Outcome endedBy(Outcome &outcome, Failure failure)
{
    outcome.end = failure.is(FailureNumber::Cancelled) ? ToolEnd::Cancelled : ToolEnd::Failed;
    outcome.failure = std::move(failure);
    return outcome;
}

} // namespace zorvik
