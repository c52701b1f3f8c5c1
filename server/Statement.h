#pragma once
// One prepared SQLite statement. Values only ever enter SQL through Bind, never through the SQL
// text. A Statement borrowed from Database::Prepare is reset and its bindings cleared when the
// borrow ends, so a cached statement never carries the previous caller's values.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Corvel::Server {

class Statement {
 public:
  explicit Statement(sqlite3_stmt* handle) : handle_(handle) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, std::string_view text);
  Statement& BindNull(int index);

  // Steps once; true while a row is available. Throws std::runtime_error on a database error.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();

  std::int64_t Int(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;

 private:
  sqlite3_stmt* handle_;
};

}  // namespace Corvel::Server
