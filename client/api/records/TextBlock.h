#pragma once
// The text of one decoded answer. Texts are either copied here one after another, so a record
// with thousands of texts costs a few allocations instead of one per text, or, when the decoder
// was given the answer's body to keep, pointed at where they lie in the body, which the block
// then holds. Records whose texts live here keep the block (shared), so the texts stay valid as
// long as any such record lives.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel::Scripts::Data {

class TextBlock : public std::enable_shared_from_this<TextBlock> {
 public:
  // `expected`: about how many bytes will be copied here (the answer's size is an upper bound).
  // Chunks start at that size and double when it was too small.
  explicit TextBlock(std::size_t expected) : chunkSize_(expected < 4096 ? 4096 : expected) {}
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;

  // Keeps `body` as long as the block: texts may then point into it.
  void HoldBody(std::shared_ptr<const std::string> body) { body_ = std::move(body); }

  // A lasting copy of `text`.
  std::string_view Keep(std::string_view text) {
    if (text.empty()) {
      return {};
    }
    char* at = Room(text.size());
    Copy(at, text.data(), text.size());
    return Commit(at, at + text.size());
  }

  // Makes `text` (kept here) into a std::string that lasts as long as the block, and returns its
  // number for String(). Made on each call, so callers keep the number. Changes the block's
  // strings although the block is const (see JsonText).
  std::uint32_t MakeString(std::string_view text) const {
    strings_.emplace_back(text);
    return static_cast<std::uint32_t>(strings_.size() - 1);
  }
  const std::string& String(std::uint32_t number) const { return strings_[number]; }

  // Room to write at least `size` bytes into; Commit then keeps what was written.
  char* Room(std::size_t size) {
    if (size > room_) {
      Grow(size);
    }
    return next_;
  }
  // Keeps [from, end) written into the last Room; `from` is what Room returned.
  std::string_view Commit(char* from, char* end) {
    const std::size_t size = static_cast<std::size_t>(end - from);
    next_ = end;
    room_ -= size;
    return {from, size};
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
  std::shared_ptr<const std::string> body_;
  mutable std::deque<std::string> strings_;
};

}  // namespace Corvel::Scripts::Data
