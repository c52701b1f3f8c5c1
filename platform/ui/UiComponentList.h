#pragma once
// The live members of one UI system (layout groups, scroll rects, animators). Members add
// themselves when enabled and remove themselves when disabled or destroyed, which can happen while
// the list is being walked (an animator hides an object that holds another animator). Removal
// leaves a hole that the walk skips; holes are closed once no walk is running. Members added
// during a walk are first visited by the next one. Walking allocates nothing.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace Platform {

template <class T>
class UiComponentList {
 public:
  void Add(T* item) {
    if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
  }
  void Remove(T* item) {
    for (auto& p : items_) {
      if (p == item) {
        p = nullptr;
        holes_ = true;
      }
    }
    if (walking_ == 0) Compact();
  }
  template <class F>
  void ForEach(F&& fn) {
    ++walking_;
    const std::size_t count = items_.size();
    for (std::size_t i = 0; i < count && i < items_.size(); ++i) {
      if (T* item = items_[i]) fn(item);
    }
    if (--walking_ == 0) Compact();
  }
  std::size_t Size() const { return items_.size(); }
  void Clear() {
    if (walking_ == 0) {
      items_.clear();
    } else {
      for (auto& p : items_) p = nullptr;
      holes_ = true;
    }
  }

 private:
  void Compact() {
    if (!holes_) return;
    std::erase(items_, nullptr);
    holes_ = false;
  }

  std::vector<T*> items_;
  int walking_ = 0;
  bool holes_ = false;
};

}  // namespace Platform
