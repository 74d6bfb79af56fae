// Counts every allocation of the benchmark binary (see allocation_counter.h).
#include <atomic>
#include <cstdlib>
#include <new>

#include "allocation_counter.h"

namespace {
// Relaxed increments are enough, as the count orders no other memory.
std::atomic<std::uint64_t> gAllocations{0};
}  // namespace

// malloc(0) may return null, so an empty request asks for one byte and null can only mean failure.
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single form, which counts; counting here too would make it two.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// GCC cannot tell that these deletes pair with the news above.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Each form of new ends in malloc, so free is right for all deletes. Nothing is subtracted: the
// count only grows.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

// Counts from the program's start, so a caller takes the difference of two calls, as runReports
// does.
std::uint64_t garvish::bench::allocationCount() { return gAllocations.load(); }
