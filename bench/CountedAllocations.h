// Counts every C++ allocation of the process, so that a benchmark can tell what the work it
// times takes from the heap. It replaces the global operator new and delete: include it in
// one source file of a benchmark program only.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace oxbench {
inline std::atomic<unsigned long> g_allocations{0};

[[nodiscard]] inline unsigned long allocationsSoFar() {
    return g_allocations.load(std::memory_order_relaxed);
}
}  // namespace oxbench

void* operator new(std::size_t size) {
    oxbench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// GCC takes the replaced pair for a mismatch; they are a pair (malloc above, free here).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
