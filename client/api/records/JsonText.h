#pragma once
// A text member of a decoded record. It points into the answer's TextBlock or body, which the
// record keeps through its TextOwner, and becomes a std::string only when first asked for one;
// that string is made in the same block. So decoding thousands of records allocates nothing per
// text, and a JsonText is trivially copied and destroyed (a copy of the record shares the
// block). Hazard: the first Str() writes to the block that all records of the answer share, so
// the records of one answer must not be read from two threads at once (the app reads records on
// its one thread).
#include <string>
#include <string_view>

#include "client/api/records/TextBlock.h"

namespace Corvel::Scripts::Data {

class JsonText {
 public:
  // `block`: the block the text was decoded into (never null for a non-empty text).
  const std::string& Str(const TextBlock* block) const {
    if (view_.empty()) {
      return Empty();
    }
    if (cache_ == nullptr) {
      cache_ = &block->AsString(view_);
    }
    return *cache_;
  }
  std::string_view View() const { return view_; }
  // `text` must live in the block (or the body it holds) that the record keeps.
  void Point(std::string_view text) {
    view_ = text;
    cache_ = nullptr;
  }

 private:
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }

  std::string_view view_;
  mutable const std::string* cache_ = nullptr;
};

}  // namespace Corvel::Scripts::Data
