/*
 * Opens and configures one SQLite connection, compiles each distinct SQL text once and turns
 * SQLite errors into exceptions. Prepare finds statements by their exact text and lends them out
 * as Statement; the connection keeps ownership, so a Statement must not outlive it.
 */
#include "server/Database.h"

#include <fmt/format.h>

#include <stdexcept>

#include "server/PrivateFiles.h"

namespace Corvel::Server {

Database::Database(const std::filesystem::path& file) {
  // SQLite gives the WAL and shared-memory files the mode of the database file.
  PrivateFiles::CreateFile(file);
  int rc =
      sqlite3_open_v2(file.c_str(), &handle_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = handle_ ? sqlite3_errmsg(handle_) : "out of memory";
    // A failed open can still leave a handle. Its message is copied before closing, and it is
    // closed here because the destructor does not run when a constructor throws.
    sqlite3_close(handle_);
    handle_ = nullptr;
    throw std::runtime_error(
        fmt::format("cannot open the database {}: {} (check that the data directory is writable)",
                    file.string(), message));
  }
  // The ten-second wait is set first, since the switch to WAL can meet another connection's lock.
  // Foreign key checks are a per-connection setting.
  sqlite3_busy_timeout(handle_, 10000);
  Execute("PRAGMA journal_mode=WAL");
  Execute("PRAGMA synchronous=NORMAL");
  Execute("PRAGMA foreign_keys=ON");
}

Database::~Database() {
  // Statements go first: sqlite3_close refuses to close a connection that still has some.
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  sqlite3_close(handle_);
}

Statement Database::Prepare(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found == statements_.end()) {
    sqlite3_stmt* statement = nullptr;
    int rc =
        sqlite3_prepare_v2(handle_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
      throw std::runtime_error(
          fmt::format("database prepare failed: {} in: {}", sqlite3_errmsg(handle_), sql));
    }
    found = statements_.emplace(sql, statement).first;
  }
  return Statement(found->second);
}

void Database::Execute(const char* sql) {
  char* error = nullptr;
  int rc = sqlite3_exec(handle_, sql, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw std::runtime_error(fmt::format("database statement failed: {} in: {}", message, sql));
  }
}

}  // namespace Corvel::Server
