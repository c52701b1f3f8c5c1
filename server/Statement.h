#pragma once
// One prepared statement borrowed from a Database. Values only ever enter SQL through Bind,
// never through the SQL text. When the borrow ends the statement is reset and its bindings
// cleared, so a cached statement never carries the previous caller's values or rows.
#include <cstdint>
#include <string>
#include <string_view>

namespace Corvel::Server {

// What each database does for a Statement; one per SQL text per connection, owned there.
class StatementCursor {
 public:
  virtual ~StatementCursor() = default;
  virtual void Bind(int index, std::int64_t value) = 0;
  virtual void Bind(int index, std::string_view text) = 0;
  virtual void BindNull(int index) = 0;
  virtual bool Step() = 0;
  virtual std::int64_t Int(int column) const = 0;
  virtual std::string Text(int column) const = 0;
  virtual bool IsNull(int column) const = 0;
  virtual void Reset() = 0;
};

class Statement {
 public:
  explicit Statement(StatementCursor& cursor) : cursor_(&cursor) {}
  ~Statement() { cursor_->Reset(); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value) {
    cursor_->Bind(index, value);
    return *this;
  }
  Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
  Statement& Bind(int index, std::string_view text) {
    cursor_->Bind(index, text);
    return *this;
  }
  Statement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
  Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
  Statement& BindNull(int index) {
    cursor_->BindNull(index);
    return *this;
  }

  // Steps once; true while a row is available. Throws std::runtime_error on a database error
  // (Database::Conflict when a concurrent transaction was in the way).
  bool Step() { return cursor_->Step(); }
  // Runs a statement that returns no rows (or whose rows are not needed).
  void Run() {
    while (Step()) {
    }
  }

  std::int64_t Int(int column) const { return cursor_->Int(column); }
  std::string Text(int column) const { return cursor_->Text(column); }
  bool IsNull(int column) const { return cursor_->IsNull(column); }

 private:
  StatementCursor* cursor_;
};

}  // namespace Corvel::Server
