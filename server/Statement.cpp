/*
 * Wraps one sqlite3_stmt for a single use: bind the values, step through the rows, read the
 * columns of the current row. SQLite counts parameters from 1 but columns from 0. The object
 * borrows its handle and does not finalize it; destruction only readies it for the next user. Bind
 * and step errors become std::runtime_error with the connection's message.
 */
#include "server/Statement.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Corvel::Server {

namespace {

void Check(sqlite3_stmt* handle, int rc) {
  if (rc != SQLITE_OK) {
    throw std::runtime_error(
        fmt::format("database bind failed: {}", sqlite3_errmsg(sqlite3_db_handle(handle))));
  }
}

}  // namespace

Statement::~Statement() {
  // Reset alone keeps the bound values, so they are cleared separately.
  sqlite3_reset(handle_);
  sqlite3_clear_bindings(handle_);
}

Statement& Statement::Bind(int index, std::int64_t value) {
  Check(handle_, sqlite3_bind_int64(handle_, index, value));
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text now, so the caller's buffer may go away before
  // Step.
  Check(handle_, sqlite3_bind_text(handle_, index, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::BindNull(int index) {
  Check(handle_, sqlite3_bind_null(handle_, index));
  return *this;
}

bool Statement::Step() {
  int rc = sqlite3_step(handle_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw std::runtime_error(
      fmt::format("database step failed ({}): {}", rc, sqlite3_errmsg(sqlite3_db_handle(handle_))));
}

void Statement::Run() {
  // Any rows that do come are discarded.
  while (Step()) {
  }
}

std::int64_t Statement::Int(int column) const {
  return sqlite3_column_int64(handle_, column);
}

std::string Statement::Text(int column) const {
  const auto* text = sqlite3_column_text(handle_, column);
  // NULL and an empty string both read as "". Use IsNull to tell them apart, and call it before
  // Text, because a type conversion leaves the column type undefined.
  if (text == nullptr) return {};
  // The explicit byte count keeps text with embedded NUL characters whole.
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(handle_, column)));
}

bool Statement::IsNull(int column) const {
  return sqlite3_column_type(handle_, column) == SQLITE_NULL;
}

}  // namespace Corvel::Server
