#pragma once

// Counts heap allocations and frees made on the calling thread while a scope is open.

#include <cstddef>

namespace morvin_test
{

struct AllocCounter
{
    AllocCounter();
    ~AllocCounter();

    std::size_t count() const;   // allocations since the scope opened
    std::size_t frees() const;   // deallocations since the scope opened

private:
    std::size_t startCount, startFrees;
};

} // namespace morvin_test
