/*
 * Runs SQL on one SQLite connection and keeps each prepared statement for reuse. Prepare looks the
 * SQL text up in the cache and lends its cursor out as a Statement, which resets the cursor when
 * it ends. SQLite's error codes become std::runtime_error. The cursors live inside the connection
 * and must be gone before it closes.
 */
#include "server/SqliteDatabase.h"

#include <fmt/format.h>

#include <stdexcept>

#include "server/PrivateFiles.h"

namespace Corvel::Server {

namespace {

class SqliteCursor final : public StatementCursor {
 public:
  explicit SqliteCursor(sqlite3_stmt* handle) : handle_(handle) {}
  ~SqliteCursor() override { sqlite3_finalize(handle_); }

  void Bind(int index, std::int64_t value) override {
    Check(sqlite3_bind_int64(handle_, index, value));
  }
  void Bind(int index, std::string_view text) override {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's string may be gone by
    // the time of Step.
    Check(sqlite3_bind_text(handle_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
  }
  void BindNull(int index) override { Check(sqlite3_bind_null(handle_, index)); }

  bool Step() override {
    int rc = sqlite3_step(handle_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(fmt::format("database step failed ({}): {}", rc,
                                         sqlite3_errmsg(sqlite3_db_handle(handle_))));
  }
  std::int64_t Int(int column) const override { return sqlite3_column_int64(handle_, column); }
  std::string Text(int column) const override {
    // Text is fetched before its size, since fetching may convert the value and change its length.
    // NULL reads as an empty string; IsNull tells the two apart.
    const auto* text = sqlite3_column_text(handle_, column);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(handle_, column)));
  }
  bool IsNull(int column) const override {
    return sqlite3_column_type(handle_, column) == SQLITE_NULL;
  }
  void Reset() override {
    // Resetting alone would keep the bindings. Its return code only repeats a failure that Step
    // has already thrown.
    sqlite3_reset(handle_);
    sqlite3_clear_bindings(handle_);
  }

 private:
  void Check(int rc) const {
    if (rc != SQLITE_OK) {
      throw std::runtime_error(
          fmt::format("database bind failed: {}", sqlite3_errmsg(sqlite3_db_handle(handle_))));
    }
  }

  sqlite3_stmt* handle_;
};

}  // namespace

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file) {
  // SQLite gives the WAL and shared-memory files the mode of the database file.
  PrivateFiles::CreateFile(file);
  int rc =
      sqlite3_open_v2(file.c_str(), &handle_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still leave a handle, which must be closed here because the destructor
    // does not run after a throw. The message is copied first, as it belongs to the handle.
    std::string message = handle_ ? sqlite3_errmsg(handle_) : "out of memory";
    sqlite3_close(handle_);
    handle_ = nullptr;
    throw std::runtime_error(
        fmt::format("cannot open the database {}: {} (check that the data directory is writable)",
                    file.string(), message));
  }
  sqlite3_busy_timeout(handle_, 10000);
  Execute("PRAGMA journal_mode=WAL");
  Execute("PRAGMA synchronous=NORMAL");
  // SQLite keeps this setting per connection, so it is made on every open.
  Execute("PRAGMA foreign_keys=ON");
}

SqliteDatabase::~SqliteDatabase() {
  // sqlite3_close refuses to close while statements remain, and the members would be destroyed
  // only after this body.
  statements_.clear();
  sqlite3_close(handle_);
}

Statement SqliteDatabase::Prepare(const std::string& sql) {
  // Statements with the same SQL text share one cursor, so let one end before preparing that text
  // again.
  auto found = statements_.find(sql);
  if (found == statements_.end()) {
    sqlite3_stmt* statement = nullptr;
    int rc =
        sqlite3_prepare_v2(handle_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
      throw std::runtime_error(
          fmt::format("database prepare failed: {} in: {}", sqlite3_errmsg(handle_), sql));
    }
    found = statements_.emplace(sql, std::make_unique<SqliteCursor>(statement)).first;
  }
  return Statement(*found->second);
}

void SqliteDatabase::Execute(const char* sql) {
  char* error = nullptr;
  int rc = sqlite3_exec(handle_, sql, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    // Copied before SQLite's buffer is freed.
    std::string message = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw std::runtime_error(fmt::format("database statement failed: {} in: {}", message, sql));
  }
}

}  // namespace Corvel::Server
