#pragma once
// A list that grows in fixed blocks: elements never move once added (a reference to one stays
// valid while more are added), and growing costs one allocation per block instead of copies of
// the whole list. Indexed like a vector; shrinks only from the end. Blocks are raw storage: an
// element is constructed when added and destroyed when dropped, and blocks stay for reuse.
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace Platform {

template <class T, std::size_t kBlock = 128>
class SegmentedList {
 public:
  SegmentedList() = default;
  SegmentedList(const SegmentedList&) = delete;
  SegmentedList& operator=(const SegmentedList&) = delete;
  ~SegmentedList() {
    Truncate(0);
    for (T* block : blocks_) std::allocator<T>().deallocate(block, kBlock);
  }

  std::size_t Size() const { return size_; }
  T& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  const T& operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }

  // A default element added at the end.
  T& EmplaceBack() {
    if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::allocator<T>().allocate(kBlock));
    T* slot = &blocks_[size_ / kBlock][size_ % kBlock];
    ::new (static_cast<void*>(slot)) T();
    ++size_;
    return *slot;
  }
  // Drops the elements from `size` on.
  void Truncate(std::size_t size) {
    while (size_ > size) std::destroy_at(&(*this)[--size_]);
  }

 private:
  std::vector<T*> blocks_;
  std::size_t size_ = 0;
};

}  // namespace Platform
