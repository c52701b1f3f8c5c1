#pragma once
// One connection to the store's database, SQLite or PostgreSQL, used by one thread at a time
// (DatabasePool hands them out). The store writes its SQL once for both: values enter only
// through Statement::Bind with numbered placeholders (?1, ?2 ...), rows made by an INSERT are read
// back with RETURNING, and the few places where the two differ ask Kind() or ForUpdate().
//
// A Conflict is thrown when the database gave up a statement because of a concurrent
// transaction (a deadlock, a serialisation failure or a unique key taken in the meantime);
// DatabasePool::Transact runs the whole transaction again.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "server/Statement.h"

namespace Corvel::Server {

class Database {
 public:
  enum class Kind { Sqlite, Postgres };

  struct Conflict : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  virtual ~Database() = default;

  // Returns a cached prepared statement for this SQL text; see Statement for the borrow rules.
  // Only one borrow of the same SQL text may be alive at a time.
  virtual Statement Prepare(const std::string& sql) = 0;
  // Runs SQL without parameters (schema, several statements at once).
  virtual void Execute(const char* sql) = 0;
  // Rows changed by the last INSERT, UPDATE or DELETE run on this connection.
  virtual int Changes() const = 0;
  virtual Kind GetKind() const = 0;
  // A write transaction: on SQLite it takes the database's write lock at once (BEGIN
  // IMMEDIATE), which serialises every writer; on PostgreSQL writers run side by side and the
  // store locks the rows it reads before writing them (ForUpdate).
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // False once the connection is lost; the pool drops it instead of reusing it.
  virtual bool IsUsable() const { return true; }

  // " FOR UPDATE" on PostgreSQL, appended to a SELECT whose rows the transaction will change;
  // nothing on SQLite, where the transaction holds the write lock already.
  const char* ForUpdate() const { return GetKind() == Kind::Postgres ? " FOR UPDATE" : ""; }

  // Opens a connection: a postgresql:// (or postgres://) URL, otherwise an SQLite file path.
  static std::unique_ptr<Database> Open(const std::string& address);
  static bool IsPostgresAddress(const std::string& address);
};

}  // namespace Corvel::Server
