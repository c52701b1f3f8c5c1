#pragma once
// A keyed store of session entries kept inside the preference file. Implementations differ in
// the prefix of their preference keys and in what they do to an entry when it is stored.
#include <optional>
#include <string>

#include "client/storage/SessionEntity.h"

namespace Quivo::Core::Session {

class ISessionProvider {
 public:
  virtual ~ISessionProvider() = default;

  // None when absent. A force-deleted entry is removed (and the file saved) and none returned;
  // a deleted or expired one stays stored and is returned only when isIncludeDeletedItem.
  virtual std::optional<SessionEntity> LoadSession(const std::string& key,
                                                   bool isIncludeDeletedItem) = 0;
  // Replaces any stored entry of the key. The entry is taken by reference because storing may
  // change it (an expiry is set by the temporary provider), and the caller sees that change.
  virtual void SetSession(const std::string& key, SessionEntity& sessionEntity,
                          bool isAutomaticSave) = 0;
  // Changes the expiry of a stored, not deleted entry in the store's memory; Save() persists it.
  virtual void SetExpire(const std::string& key,
                         std::optional<Platform::LocalDateTime> expireDateTime) = 0;
  // Saves when isAutomaticSave, also when nothing was removed.
  virtual void IfExistsRemoveSession(const std::string& key, bool isAutomaticSave) = 0;
  virtual bool HasSession(const std::string& key) = 0;
  virtual void Save() = 0;

  virtual std::string GetSessionKey(const std::string& key) const = 0;
};

}  // namespace Quivo::Core::Session
