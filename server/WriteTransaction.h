#pragma once
// BEGIN IMMEDIATE ... COMMIT on one connection: the write lock is taken at the start, so two
// requests that read-then-write the same rows (two buyers of one listing) are serialised and the
// second one reads what the first one committed. Rolls back unless Commit was called, so a
// Refusal thrown halfway leaves no partial change.
#include "server/Database.h"

namespace Corvel::Server {

class WriteTransaction {
 public:
  explicit WriteTransaction(Database& database) : database_(database) {
    database_.Execute("BEGIN IMMEDIATE");
  }
  ~WriteTransaction() {
    if (!done_) {
      try {
        database_.Execute("ROLLBACK");
      } catch (...) {
      }
    }
  }
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  void Commit() {
    database_.Execute("COMMIT");
    done_ = true;
  }

 private:
  Database& database_;
  bool done_ = false;
};

}  // namespace Corvel::Server
