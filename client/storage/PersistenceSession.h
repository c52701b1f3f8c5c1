#pragma once
// Session entries that stay until they are removed; keys "PSession_" + key.
#include <string>

#include "client/storage/SessionProviderBase.h"

namespace Quivo::Core::Session {

class PersistenceSession : public SessionProviderBase {
 public:
  static constexpr const char* Prefix = "PSession_";

  std::string GetSessionKey(const std::string& key) const override { return Prefix + key; }
};

}  // namespace Quivo::Core::Session
