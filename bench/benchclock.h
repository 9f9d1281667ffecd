#pragma once

#include <chrono>

/// Seconds `f` takes, by the steady clock.
template <typename F>
double timed(F &&f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
