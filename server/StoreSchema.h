#pragma once
// The store's tables, written once for SQLite and PostgreSQL, and the numbered migrations that
// bring a database made by an earlier version up to date. The version reached is kept in the
// table schema_version. Apply runs every missing step in one transaction; on PostgreSQL an
// advisory lock makes processes that start together wait for the first one's migration instead
// of running it twice.
#include "server/Database.h"

namespace Corvel::Server::StoreSchema {

constexpr int kVersion = 3;

// Brings the schema to kVersion. Call inside a write transaction.
void Apply(Database& db);
// Waits for the lock that Apply holds on PostgreSQL (nothing on SQLite, whose write
// transaction is the lock); the catalogue seed takes it too.
void Lock(Database& db);

}  // namespace Corvel::Server::StoreSchema
