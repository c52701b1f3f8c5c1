#pragma once
// The PostgreSQL connection behind Database (libpq). The store's ?N placeholders become $N; each
// SQL text is prepared once per connection on first use, and values are sent as text, typed by
// the server from their place in the statement. Transactions run at READ COMMITTED: the store
// takes row locks (SELECT ... FOR UPDATE) on what it reads and then changes, and a deadlock or
// a unique key taken by a concurrent transaction is a Database::Conflict, retried by the pool.
#include <libpq-fe.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "server/Database.h"

namespace Corvel::Server {

class PostgresDatabase final : public Database {
 public:
  explicit PostgresDatabase(const std::string& url);
  ~PostgresDatabase() override;

  Statement Prepare(const std::string& sql) override;
  void Execute(const char* sql) override;
  int Changes() const override { return changes_; }
  Kind GetKind() const override { return Kind::Postgres; }
  void Begin() override { Execute("BEGIN"); }
  void Commit() override { Execute("COMMIT"); }
  void Rollback() override { Execute("ROLLBACK"); }
  bool IsUsable() const override { return PQstatus(connection_) == CONNECTION_OK; }

  // Checks a result (still owned by the caller): throws Conflict or std::runtime_error (with
  // `sql` in the message) unless it is a success; takes the result's count of changed rows.
  void Check(PGresult* result, const std::string& sql);
  PGconn* Connection() { return connection_; }

  // "?1 ... ?12" as "$1 ... $12"; the count of parameters in `count`.
  static std::string Placeholders(const std::string& sql, int& count);

 private:
  PGconn* connection_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<StatementCursor>> statements_;
  int changes_ = 0;
};

}  // namespace Corvel::Server
