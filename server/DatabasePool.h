#pragma once
// Hands each request thread a connection of its own for the duration of one operation, opening
// new connections when all are in use. Connections are kept for reuse (their prepared statements
// with them) until the pool is destroyed; no lease may outlive the pool.
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "server/Database.h"

namespace Corvel::Server {

class DatabasePool {
 public:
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

  explicit DatabasePool(std::filesystem::path file) : file_(std::move(file)) {}
  Lease Acquire();

 private:
  void Return(std::unique_ptr<Database> database);

  std::filesystem::path file_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Database>> idle_;
};

}  // namespace Corvel::Server
