#pragma once

// Counts the heap allocations (calls of the global operator new) that the
// calling thread makes while an AllocationCount lives. The test binary that
// links AllocationCount.cpp replaces the global operator new and delete with
// counting forms over malloc and free.

#include <cstddef>

namespace Testing {

class AllocationCount {
public:
    AllocationCount() noexcept;  // starts counting from 0
    ~AllocationCount();          // stops counting
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    // Allocations made since construction.
    std::size_t count() const noexcept;
};

} // namespace Testing
