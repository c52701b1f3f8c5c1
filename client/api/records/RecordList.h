#pragma once
// The records of one JSON array (the card master list, a gacha's line-up), built where they
// stay: one after another in a few large blocks, which the list owns together with the answer's
// texts. Handing a record out as a shared pointer shares the ownership of the whole list, so no
// record has a reference count of its own and a list of thousands costs a handful of
// allocations. Hazard: one record kept alive keeps the whole list and its texts alive.
#include <cstddef>
#include <memory>
#include <vector>

#include "client/api/records/TextBlock.h"

namespace Corvel::Scripts::Data {

template <class R>
class RecordList {
 public:
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

  // A new list of shared pointers to the records (as R or a base of R), in order.
  template <class I = R>
  std::vector<std::shared_ptr<const I>> Shared() const {
    std::vector<std::shared_ptr<const I>> shared;
    if (storage_) {
      shared.reserve(size_);
      storage_->ForEach([&](const R& record) { shared.emplace_back(storage_, &record); });
    }
    return shared;
  }

 private:
  friend class JsonRecordReader;

  // The blocks of records and the texts they point into. Records are constructed one by one as
  // they are decoded and destroyed with the storage.
  class Storage {
   public:
    Storage() = default;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    ~Storage() {
      std::allocator<R> allocator;
      for (Chunk& chunk : chunks_) {
        std::destroy_n(chunk.records, chunk.used);
        allocator.deallocate(chunk.records, chunk.capacity);
      }
    }

    bool Full() const { return chunks_.empty() || chunks_.back().used == chunks_.back().capacity; }
    // A new block with room for `count` more records.
    void Grow(std::size_t count) {
      chunks_.reserve(chunks_.size() + 1);
      R* records = std::allocator<R>().allocate(count);
      chunks_.push_back({records, count, 0});
    }
    // A fresh record at the end (not Full()).
    R& Add() {
      Chunk& chunk = chunks_.back();
      R* record = std::construct_at(chunk.records + chunk.used);
      ++chunk.used;
      return *record;
    }
    template <class Fn>
    void ForEach(Fn&& fn) const {
      for (const Chunk& chunk : chunks_) {
        for (std::size_t i = 0; i < chunk.used; ++i) fn(chunk.records[i]);
      }
    }

    std::shared_ptr<const TextBlock> texts;

   private:
    struct Chunk {
      R* records;
      std::size_t capacity;
      std::size_t used;
    };
    std::vector<Chunk> chunks_;
  };

  std::shared_ptr<Storage> storage_;
  std::size_t size_ = 0;
};

}  // namespace Corvel::Scripts::Data
