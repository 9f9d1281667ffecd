#pragma once

namespace zorvik {

/// Cores this process may run on: fewer than the machine's when it is
/// pinned (taskset, a container's CPU set), and never less than one.
unsigned usableCores();

} // namespace zorvik
