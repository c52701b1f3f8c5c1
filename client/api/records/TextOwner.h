#pragma once
// What keeps alive the TextBlock that a record's texts point into. A record of its own holds a
// reference to the block; a record stored in a RecordList only borrows it, since the list holds
// the block once for all its records (a list of thousands then costs no reference count per
// record). A copy or move always takes a reference of its own, so a record copied out of a list
// stays valid after the list is gone.
#include <memory>
#include <utility>

#include "client/api/records/TextBlock.h"

namespace Corvel::Scripts::Data {

class TextOwner {
 public:
  TextOwner() = default;
  TextOwner(const TextOwner& other) : block_(other.block_), held_(other.Share()) {}
  TextOwner(TextOwner&& other) noexcept : block_(other.block_), held_(other.Take()) {}
  TextOwner& operator=(const TextOwner& other) {
    if (this != &other) {
      held_ = other.Share();
      block_ = other.block_;
    }
    return *this;
  }
  TextOwner& operator=(TextOwner&& other) noexcept {
    if (this != &other) {
      held_ = other.Take();
      block_ = other.block_;
    }
    return *this;
  }

  void Hold(std::shared_ptr<const TextBlock> block) {
    block_ = block.get();
    held_ = std::move(block);
  }
  const TextBlock* Block() const { return block_; }
  // `block` must outlive this record (its list holds it), or be null.
  void Borrow(const TextBlock* block) {
    block_ = block;
    held_.reset();
  }

 private:
  // The block is always owned by a shared_ptr (the decoder makes it so), so a borrowed block can
  // be shared from the raw pointer.
  std::shared_ptr<const TextBlock> Share() const {
    if (held_ || !block_) {
      return held_;
    }
    return block_->shared_from_this();
  }
  std::shared_ptr<const TextBlock> Take() {
    return held_ ? std::move(held_) : Share();
  }

  const TextBlock* block_ = nullptr;
  std::shared_ptr<const TextBlock> held_;
};

}  // namespace Corvel::Scripts::Data
