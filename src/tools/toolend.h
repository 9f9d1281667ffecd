#pragma once

#include "platform/failure.h"

namespace zorvik {

/// Ends a tool's outcome by `failure`.
template <typename ToolOutcome>
ToolOutcome endedBy(ToolOutcome &outcome, Failure failure)
{
    outcome.end = ActionEnd::Failed;
    outcome.failure = std::move(failure);
    return outcome;
}

} // namespace zorvik
