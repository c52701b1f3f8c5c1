#pragma once
// Collects why a decode failed and where. The reader fills in the reason at the innermost value
// and adds one path segment per level while it unwinds, so a successful decode never pays for
// building paths. The finished text names the member, for example
// `member "data[3].rarity": expected an integer, got a string`.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/api/records/TextBlock.h"

namespace Corvel::Scripts::Data {

class DecodeContext {
 public:
  // Records the reason for the failure; always returns false so readers can `return Fail(...)`.
  bool Fail(std::string reason);
  // Called while unwinding, innermost segment first.
  void AddKey(std::string_view key);
  void AddIndex(std::size_t index);

  bool HasFailed() const { return failed; }

  // Texts of the answer being decoded: a lasting copy of `text` in the answer's block, made on
  // first use with room for `expectedTextBytes`.
  explicit DecodeContext(std::size_t expectedTextBytes = 0) : expectedText(expectedTextBytes) {}
  std::string_view KeepText(std::string_view text) {
    if (!texts) {
      texts = std::make_shared<TextBlock>(expectedText);
    }
    return texts->Keep(text);
  }
  // The block records hold to keep their texts; null while no text was kept.
  const std::shared_ptr<TextBlock>& Texts() const { return texts; }
  // The reason prefixed with the member's path (no path when the failure is at the top).
  std::string Message() const;

 private:
  std::size_t expectedText = 0;
  std::shared_ptr<TextBlock> texts;
  bool failed = false;
  std::string reason;
  std::vector<std::string> segments;  // innermost first
};

}  // namespace Corvel::Scripts::Data
