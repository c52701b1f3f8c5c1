#pragma once
// One entry of the session store: a key with a list of texts, an optional expiry and soft
// deletion. Stored in the preference file as the JSON text of all its members; the date-times are
// ISO 8601 texts with their offset (null when absent), so an expiry and a deletion survive a
// restart. Times come from the device's local clock.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/LocalClock.h"

namespace Quivo::Core::Session {

class SessionEntity {
 public:
  using DateTime = Platform::LocalDateTime;

  SessionEntity() : SessionEntity(std::string(), {}) {}
  // createdAt and updatedAt are now.
  SessionEntity(std::string key, const std::vector<std::string>& values);

  void SetExpire(std::optional<DateTime> dateTime);
  void SetValues(const std::vector<std::string>& values);
  void AddValues(const std::vector<std::string>& values);
  // Throw std::out_of_range for an index outside the values.
  const std::string& GetValueAt(std::size_t index) const;
  void RemoveValueAt(std::size_t index);
  // Removes the first equal value; whether one was found.
  bool RemoveValue(const std::string& value);
  std::size_t ValueOfCount() const { return values.size(); }

  // Soft deletion: the entry stays stored but loads as absent until Revert().
  void Delete();
  void Revert();
  // The entry is removed from the store the next time it is loaded.
  void ForceDelete();

  const std::string& Key() const { return key; }
  const std::vector<std::string>& Values() const { return values; }
  const std::optional<DateTime>& ExpireTime() const { return expireTime; }
  const DateTime& CreatedAt() const { return createdAt; }
  const std::optional<DateTime>& UpdatedAt() const { return updatedAt; }
  const std::optional<DateTime>& DeletedAt() const { return deletedAt; }
  bool IsExpireEnabled() const { return expireTime.has_value(); }
  bool IsForceDelete() const { return isForceDelete; }
  // Deleted, force-deleted, or expired by the local clock's now.
  bool IsDelete() const;

  friend void to_json(nlohmann::ordered_json& json, const SessionEntity& entity);
  friend void from_json(const nlohmann::ordered_json& json, SessionEntity& entity);

 private:
  void Touch();

  std::string key;
  std::vector<std::string> values;
  std::optional<DateTime> expireTime;
  DateTime createdAt;
  std::optional<DateTime> updatedAt;
  std::optional<DateTime> deletedAt;
  bool isForceDelete = false;
};

}  // namespace Quivo::Core::Session
