#pragma once
// The text of one decoded answer: string values are copied here one after another, so a record
// with thousands of texts costs a few allocations instead of one per text. Records whose texts
// live here hold the block (shared), so the texts stay valid as long as any such record lives.
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace Corvel::Scripts::Data {

class TextBlock {
 public:
  // `expected`: about how many bytes will be kept (the answer's size is an upper bound).
  explicit TextBlock(std::size_t expected) : chunkSize_(expected < 4096 ? 4096 : expected) {}

  // A lasting copy of `text`.
  std::string_view Keep(std::string_view text) {
    if (text.empty()) {
      return {};
    }
    if (text.size() > room_) {
      Grow(text.size());
    }
    char* at = next_;
    Copy(at, text.data(), text.size());
    next_ += text.size();
    room_ -= text.size();
    return {at, text.size()};
  }

 private:
  // memcpy for the short texts of records, written as fixed-size copies that the compiler turns
  // into a few moves (two overlapping ones cover any length in a range) instead of a call.
  static void Copy(char* to, const char* from, std::size_t size) {
    if (size >= 16 && size <= 32) {
      std::memcpy(to, from, 16);
      std::memcpy(to + size - 16, from + size - 16, 16);
    } else if (size >= 8 && size < 16) {
      std::memcpy(to, from, 8);
      std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4 && size < 8) {
      std::memcpy(to, from, 4);
      std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size < 4) {
      for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
    } else {
      std::memcpy(to, from, size);
    }
  }
  // Starts a new chunk with room for at least `size` bytes.
  void Grow(std::size_t size);

  std::size_t chunkSize_;
  std::vector<std::unique_ptr<char[]>> chunks_;
  char* next_ = nullptr;
  std::size_t room_ = 0;
};

}  // namespace Corvel::Scripts::Data
