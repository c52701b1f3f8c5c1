#pragma once
// Collects why a decode failed and where, and keeps the texts of the answer being decoded.
//
// Failures: the reader fills in the reason at the innermost value and adds one path segment per
// level while it unwinds, so a successful decode never pays for building paths. The finished
// text names the member, for example `member "data[3].rarity": expected an integer, got a string`.
//
// Texts: they live in the answer's TextBlock, made on first use. When the decoder was handed the
// body to keep (PointIntoBody), texts without escapes are used where they lie in it and only the
// others are written to the block; otherwise every text is copied there.
#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/api/records/TextBlock.h"

namespace Corvel::Scripts::Data {

class DecodeContext {
 public:
  // `text`: the answer being decoded, followed by at least SIMDJSON_PADDING readable bytes.
  // `expectedTextBytes`: about how many bytes of texts will be copied.
  DecodeContext(std::string_view text, std::size_t expectedTextBytes)
      : textEnd(text.data() + text.size()), expectedText(expectedTextBytes) {}

  // Records the reason for the failure; always returns false so readers can `return Fail(...)`.
  bool Fail(std::string reason);
  // Called while unwinding, innermost segment first.
  void AddKey(std::string_view key);
  void AddIndex(std::size_t index);

  bool HasFailed() const { return failed; }

  // Lets texts point into `body` (the text being decoded), which the text block then keeps;
  // `unescaper` writes the texts with escapes.
  void PointIntoBody(std::shared_ptr<const std::string> body,
                     const simdjson::ondemand::parser& unescaper) {
    keptBody = std::move(body);
    parser = &unescaper;
  }
  bool InBody() const { return parser != nullptr; }

  // A lasting copy of `text`.
  std::string_view KeepText(std::string_view text) { return Block().Keep(text); }
  // `text` lies in the body (only when InBody()): lasting as it is.
  std::string_view TextInBody(std::string_view text) {
    Block();
    return text;
  }
  // The string starting at `raw`, of at most `rawSize` bytes as written, unescaped into the
  // text block (only when InBody()).
  simdjson::simdjson_result<std::string_view> Unescape(simdjson::ondemand::raw_json_string raw,
                                                       std::size_t rawSize) {
    TextBlock& block = Block();
    // The unescaper writes whole vector words, up to SIMDJSON_PADDING bytes past the end.
    char* room = block.Room(rawSize + simdjson::SIMDJSON_PADDING);
    auto* at = reinterpret_cast<std::uint8_t*>(room);
    std::string_view text;
    if (auto error = parser->unescape(raw, at).get(text)) {
      return error;
    }
    return block.Commit(room, reinterpret_cast<char*>(at));
  }

  // The block records hold to keep their texts; null while no text was kept.
  const std::shared_ptr<TextBlock>& Texts() const { return texts; }
  // The end of the answer's text, for estimates of what is still to come.
  const char* TextEnd() const { return textEnd; }
  // The reason prefixed with the member's path (no path when the failure is at the top).
  std::string Message() const;

 private:
  TextBlock& Block() {
    if (!texts) {
      MakeBlock();
    }
    return *texts;
  }
  void MakeBlock();

  const char* textEnd;
  std::size_t expectedText = 0;
  std::shared_ptr<const std::string> keptBody;  // until the text block takes it
  const simdjson::ondemand::parser* parser = nullptr;
  std::shared_ptr<TextBlock> texts;
  bool failed = false;
  std::string reason;
  std::vector<std::string> segments;  // innermost first
};

}  // namespace Corvel::Scripts::Data
