/*
 * Keeps session entries in the preference store, each as JSON text under the key that the derived
 * class builds in GetSessionKey. Changes are made in JsonPrefs first and reach the file with its
 * Save. LoadSession returns a copy, so a changed entry has to be stored again to take effect.
 */
#include "client/storage/SessionProviderBase.h"

#include "client/storage/JsonPrefs.h"

namespace Quivo::Core::Session {

using Corvel::Data::JsonPrefs;
using Corvel::Data::JsonPrefsData;

bool SessionProviderBase::HasSession(const std::string& key) {
  // Looks at the key alone, so a deleted or expired entry still counts as present.
  return JsonPrefs::ContainsKey(GetSessionKey(key));
}

std::optional<SessionEntity> SessionProviderBase::LoadSession(const std::string& key,
                                                              bool isIncludeDeletedItem) {
  const std::string storedKey = GetSessionKey(key);
  if (!JsonPrefs::ContainsKey(storedKey)) return std::nullopt;
  SessionEntity entity =
      JsonPrefsData::FromJsonText<SessionEntity>(JsonPrefs::GetString(storedKey, std::string()));
  // Tested before isIncludeDeletedItem, so even a caller that asks for deleted entries gets none
  // here. Loading such an entry therefore writes the file.
  if (entity.IsForceDelete()) {
    JsonPrefs::Remove(storedKey);
    JsonPrefs::Save();
    return std::nullopt;
  }
  if (isIncludeDeletedItem || !entity.IsDelete()) return entity;
  return std::nullopt;
}

void SessionProviderBase::SetSession(const std::string& key, SessionEntity& sessionEntity,
                                     bool isAutomaticSave) {
  IfExistsRemoveSession(key, true);
  // Works on the caller's own object, so an expiry set here is visible to the caller afterwards.
  PrepareForStore(sessionEntity);
  JsonPrefs::SetClass(GetSessionKey(key), sessionEntity);
  if (isAutomaticSave) JsonPrefs::Save();
}

// An absent, deleted or already expired entry is left alone, so this cannot bring one back. The
// new expiry is not saved here; it reaches the file with a later Save.
void SessionProviderBase::SetExpire(const std::string& key,
                                    std::optional<Platform::LocalDateTime> expireDateTime) {
  std::optional<SessionEntity> entity = LoadSession(key, false);
  if (!entity) return;
  entity->SetExpire(expireDateTime);
  // Written back so the new expiry is not lost with the loaded copy.
  JsonPrefs::SetClass(GetSessionKey(key), *entity);
}

void SessionProviderBase::IfExistsRemoveSession(const std::string& key, bool isAutomaticSave) {
  const std::string storedKey = GetSessionKey(key);
  if (JsonPrefs::ContainsKey(storedKey)) JsonPrefs::Remove(storedKey);
  if (isAutomaticSave) JsonPrefs::Save();
}

void SessionProviderBase::Save() {
  JsonPrefs::Save();
}

}  // namespace Quivo::Core::Session
