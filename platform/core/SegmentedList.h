#pragma once
// A list that grows in blocks: elements never move once added (a reference to one stays valid
// while more are added), and growing costs one allocation per block instead of copies of the
// whole list. Block k holds kFirst << k elements, so a list of n takes about log2(n / kFirst)
// allocations (few large requests: each one makes glibc sweep its small free chunks). Indexed
// like a vector; shrinks only from the end. Blocks are raw storage: an element is constructed
// when added and destroyed when dropped, and blocks stay for reuse.
#include <bit>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace Platform {

template <class T, std::size_t kFirst = 32>
class SegmentedList {
  static_assert(std::has_single_bit(kFirst));

 public:
  SegmentedList() = default;
  SegmentedList(const SegmentedList&) = delete;
  SegmentedList& operator=(const SegmentedList&) = delete;
  ~SegmentedList() {
    Truncate(0);
    for (std::size_t k = 0; k < blocks_.size(); ++k) {
      std::allocator<T>().deallocate(blocks_[k], kFirst << k);
    }
  }

  std::size_t Size() const { return size_; }
  T& operator[](std::size_t i) { return *Slot(i); }
  const T& operator[](std::size_t i) const { return *const_cast<SegmentedList*>(this)->Slot(i); }

  // A default element added at the end.
  T& EmplaceBack() {
    if (size_ == Capacity()) {
      blocks_.push_back(std::allocator<T>().allocate(kFirst << blocks_.size()));
    }
    T* slot = Slot(size_);
    ::new (static_cast<void*>(slot)) T();
    ++size_;
    return *slot;
  }
  // Drops the elements from `size` on.
  void Truncate(std::size_t size) {
    while (size_ > size) std::destroy_at(Slot(--size_));
  }

 private:
  // Blocks 0..k-1 hold kFirst * (2^k - 1) elements.
  std::size_t Capacity() const { return kFirst * ((std::size_t(1) << blocks_.size()) - 1); }
  T* Slot(std::size_t i) {
    const std::size_t k = std::size_t(std::bit_width(i / kFirst + 1)) - 1;
    return blocks_[k] + (i - kFirst * ((std::size_t(1) << k) - 1));
  }

  std::vector<T*> blocks_;
  std::size_t size_ = 0;
};

}  // namespace Platform
