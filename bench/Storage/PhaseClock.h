#pragma once

#include <chrono>

namespace StorageBench {

// Times one whole phase.
class PhaseClock {
public:
    PhaseClock() : m_start(std::chrono::steady_clock::now()) {}

    // Items per second since construction.
    double rate(double items) const
    {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_start;
        return elapsed.count() > 0 ? items / elapsed.count() : 0;
    }

private:
    std::chrono::steady_clock::time_point m_start; // when the phase began
};

} // namespace StorageBench
