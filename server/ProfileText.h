#pragma once
// The rules for the texts a user sets on the profile (name, message), checked before they are
// stored and shown to other users: well-formed UTF-8; no control characters (C0, DEL, C1), which
// break lines and terminals; no bidirectional embeddings, overrides or isolates (U+202A-U+202E,
// U+2066-U+2069), which make a text read differently from what it holds; no byte order mark; at
// most `limit` text elements as the client counts them; and at most kBytesPerElement bytes per
// allowed element, so one element with a thousand combining marks cannot carry kilobytes.
#include <string_view>

namespace Corvel::Server {

class ProfileText {
 public:
  static constexpr int kBytesPerElement = 8;

  // Throws Refusal 400 with a message naming `what` ("name", "message") when a rule is broken.
  static void Check(std::string_view text, int limit, const char* what);
};

}  // namespace Corvel::Server
