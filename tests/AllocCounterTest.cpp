#include "AllocCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

// The counter must see every way of taking and giving back heap memory, or an
// allocation on the audio thread could pass the allocation tests unseen.

#if defined (__SANITIZE_THREAD__)
 #define MORVIN_TEST_THREAD_SANITIZER 1
#elif defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  #define MORVIN_TEST_THREAD_SANITIZER 1
 #endif
#endif

namespace
{
   #if MORVIN_TEST_THREAD_SANITIZER
    // ThreadSanitizer's runtime runs no allocation hook for these two (the
    // plain build and AddressSanitizer count them).
    constexpr std::size_t alignedFormsSeen = 0;
   #else
    constexpr std::size_t alignedFormsSeen = 1;
   #endif

    // Stored through a volatile pointer so the compiler cannot drop the pair.
    void* volatile kept = nullptr;

    struct alignas (64) Wide
    {
        float v[16];
    };

    struct Case
    {
        const char* name;
        void (*run)();
        std::size_t allocations, frees;
    };
}

TEST (AllocCounter, SeesEveryWayOfAllocatingAndFreeing)
{
    const Case cases[] {
        { "new and delete", [] { kept = new int (3); delete static_cast<int*> (kept); }, 1, 1 },
        { "array new and delete", [] { kept = new int[40]; delete[] static_cast<int*> (kept); }, 1, 1 },
        { "over-aligned new", [] { kept = new Wide(); delete static_cast<Wide*> (kept); }, 1, 1 },
        { "nothrow new", [] { kept = new (std::nothrow) int (1); delete static_cast<int*> (kept); }, 1, 1 },
        { "malloc and free", [] { kept = std::malloc (100); std::free (kept); }, 1, 1 },
        { "calloc", [] { kept = std::calloc (10, 8); std::free (kept); }, 1, 1 },
        { "realloc from nothing", [] { kept = std::realloc (nullptr, 64); std::free (kept); }, 1, 1 },
        { "realloc to a larger block", [] { kept = std::malloc (16); kept = std::realloc (kept, 100000); std::free (kept); }, 2, 2 },
        { "aligned_alloc", [] { kept = aligned_alloc (64, 256); std::free (kept); }, alignedFormsSeen, 1 },
        { "posix_memalign", [] { void* p = nullptr; if (posix_memalign (&p, 128, 100) == 0) kept = p; std::free (kept); }, alignedFormsSeen, 1 },
        { "free of nothing", [] { std::free (nullptr); }, 0, 0 },
        { "a vector in a unique_ptr", [] { auto v = std::make_unique<std::vector<int>> (100); kept = v.get(); }, 2, 2 },
    };

    for (const auto& c : cases)
    {
        std::size_t allocations = 0, frees = 0;
        {
            morvin_test::AllocCounter counter;
            c.run();
            allocations = counter.count();
            frees = counter.frees();
        }

        EXPECT_EQ (allocations, c.allocations) << c.name;
        EXPECT_EQ (frees, c.frees) << c.name;
    }
}

TEST (AllocCounter, CountsOnlyItsOwnThreadAndScope)
{
    // No assertion inside a counted stretch: a failing one allocates its message.
    constexpr std::size_t busyCount = 1000;
    std::size_t seenThere = 0, seenHere = 0, seenInner = 0, freedInner = 0, seenAfterInner = 0;
    {
        morvin_test::AllocCounter counter;

        std::thread busy ([&seenThere]
        {
            morvin_test::AllocCounter own;

            for (std::size_t i = 0; i < busyCount; ++i)
            {
                kept = std::malloc (32);
                std::free (kept);
            }

            seenThere = own.count();
        });
        busy.join();
        seenHere = counter.count();   // starting the thread allocates a little here

        {
            morvin_test::AllocCounter inner;
            kept = new int (1);
            delete static_cast<int*> (kept);
            seenInner = inner.count();
            freedInner = inner.frees();
        }

        seenAfterInner = counter.count();
    }

    EXPECT_EQ (seenThere, busyCount);
    EXPECT_LT (seenHere, busyCount);
    EXPECT_EQ (seenInner, 1u);
    EXPECT_EQ (freedInner, 1u);
    EXPECT_EQ (seenAfterInner, seenHere + 1);   // the outer scope sees what the inner one saw
}
