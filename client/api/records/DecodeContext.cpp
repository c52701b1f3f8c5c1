/*
 * Keeps the failure state of a decode and creates its text block. Path segments arrive innermost
 * first while the reader unwinds, and the message is put together by walking them backwards.
 */
#include "client/api/records/DecodeContext.h"

#include <string>

namespace Corvel::Scripts::Data {

bool DecodeContext::Fail(std::string why) {
  failed = true;
  reason = std::move(why);
  return false;
}

void DecodeContext::AddKey(std::string_view key) {
  segments.emplace_back(key);
}

void DecodeContext::AddIndex(std::size_t index) {
  segments.push_back("[" + std::to_string(index) + "]");
}

// The body is moved into the block, which leaves `keptBody` null; InBody() still answers true
// because it looks at the parser pointer.
void DecodeContext::MakeBlock() {
  texts = std::make_shared<TextBlock>(expectedText);
  if (keptBody) {
    texts->HoldBody(std::move(keptBody));
  }
}

std::string DecodeContext::Message() const {
  if (segments.empty()) {
    return reason;
  }
  std::string path;
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    // An index takes no dot: segments "rarity", "[3]", "data" become data[3].rarity. An empty key
    // is harmless, as [0] of an empty std::string reads its terminator.
    if (!path.empty() && (*it)[0] != '[') {
      path += '.';
    }
    path += *it;
  }
  return "member \"" + path + "\": " + reason;
}

}  // namespace Corvel::Scripts::Data
