#pragma once
// A text member of a decoded record. It points into the answer's TextBlock or body, which the
// record keeps through its TextOwner, and becomes a std::string only when first asked for one;
// that string is made in the same block. So decoding thousands of records allocates nothing per
// text, and a JsonText is trivially copied and destroyed (a copy of the record shares the
// block). Hazard: the first Str() writes to the block that all records of the answer share, so
// the records of one answer must not be read from two threads at once (the app reads records on
// its one thread).
#include <cstdint>
#include <string>
#include <string_view>

#include "client/api/records/TextBlock.h"

namespace Corvel::Scripts::Data {

class JsonText {
 public:
  // `block`: the block the text was decoded into (never null for a non-empty text).
  const std::string& Str(const TextBlock* block) const {
    if (size_ == 0) {
      return Empty();
    }
    if (string_ == 0) {
      string_ = block->MakeString(View()) + 1;
    }
    return block->String(string_ - 1);
  }
  std::string_view View() const { return {data_, size_}; }
  // `text` must live in the block (or the body it holds) that the record keeps. Decoded texts
  // are shorter than the answer, which simdjson bounds to 4 GB.
  void Point(std::string_view text) {
    data_ = text.data();
    size_ = static_cast<std::uint32_t>(text.size());
    string_ = 0;
  }

 private:
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }

  // 16 bytes: a list of thousands of cards is mostly texts.
  const char* data_ = nullptr;
  std::uint32_t size_ = 0;
  mutable std::uint32_t string_ = 0;  // the block's string made of this text, plus one; 0: none
};

}  // namespace Corvel::Scripts::Data
