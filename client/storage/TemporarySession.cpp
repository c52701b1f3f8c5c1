/*
 * Gives an entry a fresh expiry whenever it is stored, replacing one the caller had set.
 */
#include "client/storage/TemporarySession.h"

namespace Quivo::Core::Session {

void TemporarySession::PrepareForStore(SessionEntity& sessionEntity) {
  Platform::LocalDateTime expiry = Platform::LocalClock::Now();
  // 72 hours are 259200000000 microseconds, more than 32 bits hold, so the cast comes before the
  // multiplication.
  expiry.utcMicros += static_cast<std::int64_t>(ExpireHours) * 3600 * 1000000;
  sessionEntity.SetExpire(expiry);
}

}  // namespace Quivo::Core::Session
