/*
 * Holds a session entry's values, expiry and deletion marks, and converts them to and from JSON.
 * Setting values or the expiry, deleting and reverting go through Touch, which renews updatedAt.
 * IsDelete combines the marks and the expiry into one answer. Changes stay in this object until a
 * session provider stores it.
 */
#include "client/storage/SessionEntity.h"

#include <algorithm>
#include <stdexcept>

namespace Quivo::Core::Session {
namespace {

using DateTime = Platform::LocalDateTime;

nlohmann::ordered_json DateToJson(const std::optional<DateTime>& moment) {
  // The nullptr becomes a JSON null, so the member is still written and DateFromJson reads it back
  // as no date.
  if (!moment) return nullptr;
  return moment->ToIso8601();
}

// Absent or null is no date; anything else must be an ISO 8601 text.
std::optional<DateTime> DateFromJson(const nlohmann::ordered_json& json, const char* member) {
  auto it = json.find(member);
  if (it == json.end() || it->is_null()) return std::nullopt;
  auto moment = DateTime::ParseIso8601(it->get<std::string>());
  // Throwing keeps a damaged expiry from passing as no expiry, which would make the entry last
  // forever.
  if (!moment) {
    throw std::invalid_argument(std::string("session entry member \"") + member +
                                "\" is not an ISO 8601 date-time");
  }
  return moment;
}

}  // namespace

// The clock is read once and updatedAt copies createdAt, so both are equal in a new entry. This
// relies on createdAt being declared before updatedAt, as members are initialised in declaration
// order.
SessionEntity::SessionEntity(std::string key, const std::vector<std::string>& values)
    : key(std::move(key)),
      values(values),
      createdAt(Platform::LocalClock::Now()),
      updatedAt(createdAt) {}

void SessionEntity::Touch() {
  updatedAt = Platform::LocalClock::Now();
}

// Passing no date removes the expiry.
void SessionEntity::SetExpire(std::optional<DateTime> dateTime) {
  expireTime = dateTime;
  Touch();
}

void SessionEntity::SetValues(const std::vector<std::string>& newValues) {
  values = newValues;
  Touch();
}

void SessionEntity::AddValues(const std::vector<std::string>& newValues) {
  values.insert(values.end(), newValues.begin(), newValues.end());
  Touch();
}

const std::string& SessionEntity::GetValueAt(std::size_t index) const {
  // The at() call does the range check and throws std::out_of_range itself.
  return values.at(index);
}

void SessionEntity::RemoveValueAt(std::size_t index) {
  // Unlike at(), erase does not check its position, so the index is tested first.
  if (index >= values.size()) throw std::out_of_range("session value index out of range");
  values.erase(values.begin() + static_cast<std::ptrdiff_t>(index));
}

bool SessionEntity::RemoveValue(const std::string& value) {
  auto it = std::find(values.begin(), values.end(), value);
  if (it == values.end()) return false;
  values.erase(it);
  return true;
}

void SessionEntity::Delete() {
  deletedAt = Platform::LocalClock::Now();
  Touch();
}

// Clears the deletion time only; an entry that is force-deleted or past its expiry still counts as
// deleted.
void SessionEntity::Revert() {
  deletedAt.reset();
  Touch();
}

// Only sets the marks; the entry must be stored again for LoadSession to see them and remove it.
void SessionEntity::ForceDelete() {
  isForceDelete = true;
  deletedAt = Platform::LocalClock::Now();
  Touch();
}

bool SessionEntity::IsDelete() const {
  if (deletedAt || isForceDelete) return true;
  // Comparing UTC microseconds makes the result independent of either side's offset. An expiry
  // exactly equal to now has not passed yet.
  return expireTime && expireTime->utcMicros < Platform::LocalClock::Now().utcMicros;
}

void to_json(nlohmann::ordered_json& json, const SessionEntity& entity) {
  json = nlohmann::ordered_json::object();
  json["key"] = entity.key;
  json["values"] = entity.values;
  json["expireTime"] = DateToJson(entity.expireTime);
  json["createdAt"] = entity.createdAt.ToIso8601();
  json["updatedAt"] = DateToJson(entity.updatedAt);
  json["deletedAt"] = DateToJson(entity.deletedAt);
  json["isForceDelete"] = entity.isForceDelete;
}

// Members missing from an entry written by an older client take their empty values.
void from_json(const nlohmann::ordered_json& json, SessionEntity& entity) {
  // Each member is assigned, so the times the default constructor took from the clock do not
  // remain.
  entity.key = json.value("key", std::string());
  entity.values = json.value("values", std::vector<std::string>());
  entity.expireTime = DateFromJson(json, "expireTime");
  // createdAt cannot be empty, so a missing one becomes a default date-time and not the time of
  // loading.
  entity.createdAt = DateFromJson(json, "createdAt").value_or(DateTime{});
  entity.updatedAt = DateFromJson(json, "updatedAt");
  entity.deletedAt = DateFromJson(json, "deletedAt");
  entity.isForceDelete = json.value("isForceDelete", false);
}

}  // namespace Quivo::Core::Session
