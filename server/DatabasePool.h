#pragma once
// Hands each request thread a connection of its own for the duration of one operation, opening
// new connections when all are in use. Connections are kept for reuse (their prepared statements
// with them) until the pool is destroyed; a lost one is dropped. No lease may outlive the pool.
//
// Transact runs a function as one write transaction: committed when it returns, rolled back when
// it throws (a Refusal halfway leaves no partial change). When the database reports a conflict
// with a concurrent transaction (Database::Conflict) the function runs again from the start on
// a new transaction, so it must do nothing outside the database that cannot be repeated.
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "server/Database.h"

namespace Corvel::Server {

class DatabasePool {
 public:
  static constexpr int kAttempts = 12;

  class Lease {
   public:
    Lease(DatabasePool& pool, std::unique_ptr<Database> database)
        : pool_(&pool), database_(std::move(database)) {}
    ~Lease() { pool_->Return(std::move(database_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Database& operator*() { return *database_; }
    Database* operator->() { return database_.get(); }

   private:
    DatabasePool* pool_;
    std::unique_ptr<Database> database_;
  };

  // A postgresql:// URL or an SQLite file path.
  explicit DatabasePool(std::string address) : address_(std::move(address)) {}
  Lease Acquire();

  template <typename Function>
  auto Transact(Function&& function) -> std::invoke_result_t<Function&, Database&> {
    auto db = Acquire();
    for (int attempt = 1;; ++attempt) {
      db->Begin();
      try {
        if constexpr (std::is_void_v<std::invoke_result_t<Function&, Database&>>) {
          function(*db);
          db->Commit();
          return;
        } else {
          auto result = function(*db);
          db->Commit();
          return result;
        }
      } catch (const Database::Conflict&) {
        RollBack(*db);
        if (attempt == kAttempts) throw;
        WaitBeforeRetry(attempt);
      } catch (...) {
        RollBack(*db);
        throw;
      }
    }
  }

 private:
  void Return(std::unique_ptr<Database> database);
  static void RollBack(Database& database);
  static void WaitBeforeRetry(int attempt);

  std::string address_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Database>> idle_;
};

}  // namespace Corvel::Server
