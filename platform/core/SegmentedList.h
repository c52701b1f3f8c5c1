#pragma once
// A list that grows in fixed blocks: elements never move once added (a reference to one stays
// valid while more are added), and growing costs one allocation per block instead of copies of
// the whole list. Indexed like a vector; shrinks only from the end.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Platform {

template <class T, std::size_t kBlock = 128>
class SegmentedList {
 public:
  std::size_t Size() const { return size_; }
  T& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  const T& operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }

  void PushBack(T value) {
    if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::make_unique<T[]>(kBlock));
    (*this)[size_++] = std::move(value);
  }
  // Drops the elements from `size` on (each is reset to a default value, releasing what it held);
  // the blocks stay for reuse.
  void Truncate(std::size_t size) {
    while (size_ > size) (*this)[--size_] = T();
  }

 private:
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace Platform
