#pragma once
// Session entries that expire ExpireHours after they are stored; keys "TSession_" + key. An
// expired entry stays in the file (it only loads as absent) until it is removed.
#include <string>

#include "client/storage/SessionProviderBase.h"

namespace Quivo::Core::Session {

class TemporarySession : public SessionProviderBase {
 public:
  static constexpr const char* Prefix = "TSession_";
  static constexpr int ExpireHours = 72;

  std::string GetSessionKey(const std::string& key) const override { return Prefix + key; }

 protected:
  void PrepareForStore(SessionEntity& sessionEntity) override;
};

}  // namespace Quivo::Core::Session
