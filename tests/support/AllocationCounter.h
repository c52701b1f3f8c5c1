#pragma once
// Counts heap allocations while `counting` is on, by replacing the global operator new of the
// whole test program; it only counts and never changes how memory is obtained.
//
// Hazard: the replacements are definitions, not inline functions. Include this header in exactly
// one source file of a test program (a second would not link), and only in a program whose tests
// may all see them.
#include <atomic>
#include <cstdlib>
#include <new>

namespace Corvel::Testing::AllocationCounter {
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};
inline void Note() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace Corvel::Testing::AllocationCounter

void* operator new(std::size_t size) {
  Corvel::Testing::AllocationCounter::Note();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
// The no-throw form too (std::stable_sort's buffer uses it): left to the library, its memory
// would come from an allocator other than the one the delete above returns it to.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  Corvel::Testing::AllocationCounter::Note();
  return std::malloc(size ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
