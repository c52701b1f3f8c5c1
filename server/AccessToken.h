#pragma once
// Access tokens as clients make them: 32 lowercase hexadecimal digits. The server keeps only the
// SHA-256 of a token (lowercase hex), so a copy of the database signs nobody in. Anything that
// is not of the token form is refused before it reaches the database.
#include <string>
#include <string_view>

namespace Corvel::Server {

class AccessToken {
 public:
  static bool IsWellFormed(std::string_view token);
  static std::string Hash(std::string_view token);
};

}  // namespace Corvel::Server
