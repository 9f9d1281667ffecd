/*
 * Counts the CPUs in the calling thread's affinity mask, or the standard library's figure if that
 * fails.
 */
#include "platform/cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace zorvik {

unsigned usableCores()
{
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1u, unsigned(CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace zorvik
