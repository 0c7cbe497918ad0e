#include "AllocCounter.h"

#include <cstddef>
#include <cstdlib>

// Counts at the C allocator itself, so that operator new and delete, malloc,
// calloc, realloc, free and the aligned forms are all seen, whoever calls
// them. A plain build puts its own entry points in front of glibc's and hands
// every call on to it. A sanitizer runtime already replaces the allocator
// (and operator new) and would clash with a second replacement, so there the
// counts come through the hooks the runtime offers for just this.

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define MORVIN_TEST_SANITIZER_ALLOCATOR 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer) || __has_feature (memory_sanitizer)
  #define MORVIN_TEST_SANITIZER_ALLOCATOR 1
 #endif
#endif

namespace
{
    // Plain integers: the allocator may run before any constructor has.
    thread_local int countingDepth = 0;
    thread_local std::size_t allocations = 0;
    thread_local std::size_t deallocations = 0;

    void countAllocation() noexcept
    {
        if (countingDepth > 0)
            ++allocations;
    }

    void countFree (const volatile void* p) noexcept
    {
        if (p != nullptr && countingDepth > 0)
            ++deallocations;
    }
}

#if MORVIN_TEST_SANITIZER_ALLOCATOR

extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                          void (*freeHook) (const volatile void*));

namespace
{
    void onMalloc (const volatile void*, std::size_t) { countAllocation(); }
    void onFree (const volatile void* p) { countFree (p); }

    [[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree);
}

#else

// glibc's own entry points, which its public names normally lead to.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

extern "C"
{
    void* malloc (std::size_t size) noexcept
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        countAllocation();
        return __libc_calloc (count, size);
    }

    // A move to a new size counts as an allocation, and as a free of the old block.
    void* realloc (void* p, std::size_t size) noexcept
    {
        countAllocation();
        countFree (p);
        return __libc_realloc (p, size);
    }

    void free (void* p) noexcept
    {
        countFree (p);
        __libc_free (p);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** out, std::size_t alignment, std::size_t size) noexcept
    {
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return 22;   // EINVAL

        countAllocation();
        void* p = __libc_memalign (alignment, size);

        if (p == nullptr)
            return 12;   // ENOMEM

        *out = p;
        return 0;
    }
}

#endif

namespace morvin_test
{

AllocCounter::AllocCounter() : startCount (allocations), startFrees (deallocations) { ++countingDepth; }
AllocCounter::~AllocCounter() { --countingDepth; }
std::size_t AllocCounter::count() const { return allocations - startCount; }
std::size_t AllocCounter::frees() const { return deallocations - startFrees; }

} // namespace morvin_test
