#pragma once
// The SQLite connection behind Database: one file, WAL mode and a busy time-out so that several
// connections of one process read and write it at once, a cache of prepared statements.
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "server/Database.h"

namespace Corvel::Server {

class SqliteDatabase final : public Database {
 public:
  explicit SqliteDatabase(const std::filesystem::path& file);
  ~SqliteDatabase() override;

  Statement Prepare(const std::string& sql) override;
  void Execute(const char* sql) override;
  int Changes() const override { return sqlite3_changes(handle_); }
  Kind GetKind() const override { return Kind::Sqlite; }
  void Begin() override { Execute("BEGIN IMMEDIATE"); }
  void Commit() override { Execute("COMMIT"); }
  void Rollback() override { Execute("ROLLBACK"); }

 private:
  sqlite3* handle_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<StatementCursor>> statements_;
};

}  // namespace Corvel::Server
