/*
 * Lends out the most recently returned connection, or a new one when none is idle; a Lease gives
 * its connection back through Return.
 */
#include "server/DatabasePool.h"

namespace Corvel::Server {

DatabasePool::Lease DatabasePool::Acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto database = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(database));
    }
  }
  // Opened outside the lock, so other threads need not wait for it.
  return Lease(*this, std::make_unique<Database>(file_));
}

void DatabasePool::Return(std::unique_ptr<Database> database) {
  if (!database) return;
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(database));
}

}  // namespace Corvel::Server
