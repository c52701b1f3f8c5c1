#pragma once
// The behaviour both session providers share; a provider supplies its key prefix and may adjust
// an entry as it is stored.
#include <optional>
#include <string>

#include "client/storage/ISessionProvider.h"

namespace Quivo::Core::Session {

class SessionProviderBase : public ISessionProvider {
 public:
  std::optional<SessionEntity> LoadSession(const std::string& key,
                                           bool isIncludeDeletedItem) override;
  void SetSession(const std::string& key, SessionEntity& sessionEntity,
                  bool isAutomaticSave) override;
  void SetExpire(const std::string& key,
                 std::optional<Platform::LocalDateTime> expireDateTime) override;
  void IfExistsRemoveSession(const std::string& key, bool isAutomaticSave) override;
  bool HasSession(const std::string& key) override;
  void Save() override;

 protected:
  // Called by SetSession just before the entry is stored.
  virtual void PrepareForStore(SessionEntity& sessionEntity) { (void)sessionEntity; }
};

}  // namespace Quivo::Core::Session
