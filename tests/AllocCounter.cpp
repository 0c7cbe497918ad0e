#include "AllocCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local int countingDepth = 0;
    thread_local std::size_t allocations = 0;
    thread_local std::size_t deallocations = 0;

    void release (void* p) noexcept
    {
        if (p != nullptr && countingDepth > 0)
            ++deallocations;

        std::free (p);
    }

    void* allocate (std::size_t size)
    {
        if (countingDepth > 0)
            ++allocations;

        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::size_t alignment)
    {
        if (countingDepth > 0)
            ++allocations;

        void* p = nullptr;

        if (posix_memalign (&p, alignment < sizeof (void*) ? sizeof (void*) : alignment, size == 0 ? 1 : size) != 0)
            throw std::bad_alloc();

        return p;
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, (std::size_t) a); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

namespace morvin_test
{

AllocCounter::AllocCounter() : startCount (allocations), startFrees (deallocations) { ++countingDepth; }
AllocCounter::~AllocCounter() { --countingDepth; }
std::size_t AllocCounter::count() const { return allocations - startCount; }
std::size_t AllocCounter::frees() const { return deallocations - startFrees; }

} // namespace morvin_test
