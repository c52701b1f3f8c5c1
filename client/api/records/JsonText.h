#pragma once
// A text member of a decoded record. It points into the answer's TextBlock (which the record
// holds) and becomes a std::string only when first asked for one, so decoding thousands of
// records allocates nothing per text. Hazard: the first Str() writes the cache of a const object,
// so a record must not be read from two threads at once (the app reads records on its one thread).
#include <memory>
#include <string>
#include <string_view>

namespace Corvel::Scripts::Data {

class JsonText {
 public:
  JsonText() = default;
  JsonText(const JsonText& other) : view_(other.view_) {}
  JsonText& operator=(const JsonText& other) {
    if (this != &other) {
      view_ = other.view_;
      cache_.reset();
    }
    return *this;
  }
  JsonText(JsonText&&) noexcept = default;
  JsonText& operator=(JsonText&&) noexcept = default;

  const std::string& Str() const {
    if (view_.empty()) {
      return Empty();
    }
    if (!cache_) {
      cache_ = std::make_unique<std::string>(view_);
    }
    return *cache_;
  }
  std::string_view View() const { return view_; }
  // `text` must outlive this (the decoder passes text kept in the record's TextBlock).
  void Point(std::string_view text) {
    view_ = text;
    cache_.reset();
  }

 private:
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }

  std::string_view view_;
  mutable std::unique_ptr<std::string> cache_;
};

}  // namespace Corvel::Scripts::Data
