/*
 * Lends idle connections first, opens new ones on demand and takes them back when a Lease ends;
 * the mutex guards only the idle list.
 */
#include "server/DatabasePool.h"

#include <chrono>
#include <random>
#include <thread>

#include "server/PostgresDatabase.h"
#include "server/SqliteDatabase.h"

namespace Corvel::Server {

bool Database::IsPostgresAddress(const std::string& address) {
  return address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Database> Database::Open(const std::string& address) {
  if (IsPostgresAddress(address)) return std::make_unique<PostgresDatabase>(address);
  return std::make_unique<SqliteDatabase>(address);
}

DatabasePool::Lease DatabasePool::Acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto database = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(database));
    }
  }
  // Opened outside the lock, so a slow connect does not hold up other threads.
  return Lease(*this, Database::Open(address_));
}

void DatabasePool::Return(std::unique_ptr<Database> database) {
  if (!database || !database->IsUsable()) return;
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(database));
}

void DatabasePool::RollBack(Database& database) {
  // Called from catch handlers, where a failed rollback must not replace the original error.
  try {
    database.Rollback();
  } catch (...) {
  }
}

void DatabasePool::WaitBeforeRetry(int attempt) {
  // Transactions that collided wait apart for a random while, longer each time.
  thread_local std::minstd_rand random(std::random_device{}());
  // The ceiling doubles up to 50 ms: attempt 1 waits 1 to 2 ms, attempt 3 up to 8, and attempt 6
  // would reach 64 but is cut to 50.
  int ceiling = std::min(1 << std::min(attempt, 6), 50);
  std::this_thread::sleep_for(std::chrono::milliseconds(
      std::uniform_int_distribution<int>(1, ceiling)(random)));
}

}  // namespace Corvel::Server
