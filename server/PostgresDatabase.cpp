/*
 * Runs the store's SQL over one libpq connection. Prepare turns ?N into $N and keeps one cursor
 * for each distinct SQL text; the cursor prepares the statement on the server and runs it at the
 * first Step, then hands out rows from the result held in memory. Cursors and direct commands both
 * pass their results to Check, which updates the changed-row count or throws. A cursor refers back
 * to its database, so it must not outlive it.
 */
#include "server/PostgresDatabase.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace Corvel::Server {

namespace {

// Lets Result release a PGresult with PQclear on every path, including when Check throws.
struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// One prepared statement with its bound values and current result. The order is Bind, Step until
// it returns false, then Reset before new values can take effect, because Step does not run the
// statement again while a result is held.
class PostgresCursor final : public StatementCursor {
 public:
  PostgresCursor(PostgresDatabase& database, std::string name, std::string sql, int parameters)
      : database_(database),
        name_(std::move(name)),
        sql_(std::move(sql)),
        values_(static_cast<std::size_t>(parameters)) {}

  void Bind(int index, std::int64_t value) override { Slot(index) = std::to_string(value); }
  void Bind(int index, std::string_view text) override { Slot(index) = std::string(text); }
  void BindNull(int index) override { Slot(index).reset(); }

  bool Step() override {
    // The result arrives whole, so later calls only move through its rows. A statement without
    // rows, such as an UPDATE, still runs here and then returns false.
    if (!result_) Execute();
    if (next_ >= PQntuples(result_.get())) return false;
    row_ = next_++;
    return true;
  }
  // Values arrive as text: "42" becomes 42, and a boolean "t" becomes 1. A NULL has an empty text
  // and gives 0, so IsNull is needed to tell it from a real zero.
  std::int64_t Int(int column) const override {
    const char* text = PQgetvalue(result_.get(), row_, column);
    std::size_t size = static_cast<std::size_t>(PQgetlength(result_.get(), row_, column));
    if (size == 1 && (text[0] == 't' || text[0] == 'f')) return text[0] == 't';  // boolean
    std::int64_t value = 0;
    std::from_chars(text, text + size, value);
    return value;
  }
  std::string Text(int column) const override {
    return std::string(PQgetvalue(result_.get(), row_, column),
                       static_cast<std::size_t>(PQgetlength(result_.get(), row_, column)));
  }
  bool IsNull(int column) const override {
    return PQgetisnull(result_.get(), row_, column) != 0;
  }
  // Drops the result and sets every parameter back to NULL, but keeps prepared_, so the next run
  // skips PQprepare.
  void Reset() override {
    result_.reset();
    next_ = 0;
    row_ = 0;
    for (auto& value : values_) value.reset();
  }

 private:
  // Parameters count from 1 as in the SQL: ?1 is values_[0].
  std::optional<std::string>& Slot(int index) {
    if (index < 1 || static_cast<std::size_t>(index) > values_.size())
      throw std::runtime_error(fmt::format("database bind failed: no parameter {} in: {}", index,
                                           sql_));
    return values_[static_cast<std::size_t>(index - 1)];
  }

  void Execute() {
    PGconn* connection = database_.Connection();
    if (!prepared_) {
      Result prepared(PQprepare(connection, name_.c_str(), sql_.c_str(), 0, nullptr));
      database_.Check(prepared.get(), sql_);
      // Set only after Check has passed, so a failed prepare is tried again at the next Step.
      prepared_ = true;
    }
    std::vector<const char*> pointers;
    pointers.reserve(values_.size());
    // A null pointer sends SQL NULL, which is also what a parameter never bound becomes. The
    // pointers borrow from values_, which stays unchanged during the call.
    for (const auto& value : values_) pointers.push_back(value ? value->c_str() : nullptr);
    Result result(PQexecPrepared(connection, name_.c_str(), static_cast<int>(pointers.size()),
                                 pointers.data(), nullptr, nullptr, 0));
    database_.Check(result.get(), sql_);
    result_ = std::move(result);
  }

  PostgresDatabase& database_;
  std::string name_;
  std::string sql_;
  std::vector<std::optional<std::string>> values_;
  bool prepared_ = false;
  Result result_;
  int next_ = 0;
  int row_ = 0;
};

}  // namespace

PostgresDatabase::PostgresDatabase(const std::string& url) {
  connection_ = PQconnectdb(url.c_str());
  if (PQstatus(connection_) != CONNECTION_OK) {
    // Copied before PQfinish frees the connection that owns the message. The connection is
    // released here because the destructor does not run when the constructor throws.
    std::string message = connection_ ? PQerrorMessage(connection_) : "out of memory";
    PQfinish(connection_);
    connection_ = nullptr;
    while (!message.empty() && message.back() == '\n') message.pop_back();
    throw std::runtime_error(fmt::format(
        "cannot connect to the database: {} (check --database and that PostgreSQL is running)",
        message));
  }
  Execute("SET client_min_messages = warning");
}

PostgresDatabase::~PostgresDatabase() {
  statements_.clear();
  PQfinish(connection_);
}

std::string PostgresDatabase::Placeholders(const std::string& sql, int& count) {
  std::string out;
  out.reserve(sql.size());
  count = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    if (sql[i] == '?' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
      out.push_back('$');
      int number = 0;
      while (i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
        number = number * 10 + (sql[i + 1] - '0');
        out.push_back(sql[++i]);
      }
      // The highest number counts, not the occurrences: "a = ?2 OR b = ?2 OR c = ?1" becomes "a =
      // $2 OR b = $2 OR c = $1" with count 2. A question mark with no digit after it is copied as
      // it is.
      count = std::max(count, number);
    } else {
      out.push_back(sql[i]);
    }
  }
  return out;
}

Statement PostgresDatabase::Prepare(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found == statements_.end()) {
    int count = 0;
    std::string text = Placeholders(sql, count);
    // Entries are never removed one by one, so the map's size plus one gives a statement name
    // unused on this connection: s1, s2 and so on.
    auto cursor = std::make_unique<PostgresCursor>(
        *this, fmt::format("s{}", statements_.size() + 1), std::move(text), count);
    found = statements_.emplace(sql, std::move(cursor)).first;
  }
  return Statement(*found->second);
}

void PostgresDatabase::Execute(const char* sql) {
  Result result(PQexec(connection_, sql));
  Check(result.get(), sql);
}

void PostgresDatabase::Check(PGresult* result, const std::string& sql) {
  auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
    // Like SQLite's count, a SELECT leaves the count of the last change alone.
    if (std::string_view(PQcmdStatus(result)).substr(0, 6) != "SELECT") {
      // "UPDATE 3" gives "3"; a command without a row count, such as BEGIN, gives an empty text
      // and sets 0.
      const char* changed = PQcmdTuples(result);
      changes_ = changed && *changed ? std::atoi(changed) : 0;
    }
    return;
  }
  std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection_);
  while (!message.empty() && message.back() == '\n') message.pop_back();
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  std::string code = state ? state : "";
  // Serialization failure, deadlock and unique violation, in that order: another transaction can
  // cause each, so they get their own exception type.
  if (code == "40001" || code == "40P01" || code == "23505") {
    throw Conflict(fmt::format("database conflict ({}): {}", code, message));
  }
  throw std::runtime_error(fmt::format("database statement failed: {} in: {}", message, sql));
}

}  // namespace Corvel::Server
