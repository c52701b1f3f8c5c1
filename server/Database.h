#pragma once
// One SQLite connection with a cache of prepared statements. A connection is used by one thread
// at a time (DatabasePool hands them out); SQLite's own locking, WAL mode and a busy time-out
// let several connections read and write the same file at once.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "server/Statement.h"

namespace Corvel::Server {

class Database {
 public:
  explicit Database(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Returns a cached prepared statement for this SQL text; see Statement for the borrow rules.
  // Only one borrow of the same SQL text may be alive at a time.
  Statement Prepare(const std::string& sql);
  // Runs SQL without parameters (schema, pragmas, BEGIN/COMMIT).
  void Execute(const char* sql);
  std::int64_t LastInsertId() const { return sqlite3_last_insert_rowid(handle_); }
  int Changes() const { return sqlite3_changes(handle_); }

 private:
  sqlite3* handle_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace Corvel::Server
