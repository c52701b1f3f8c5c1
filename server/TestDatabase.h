#pragma once
// Which database the in-process test servers use. Normally each one's SQLite file in its data
// directory; with CORVEL_TEST_POSTGRES set to the state directory of scripts/temp-postgres (the
// test run's throwaway cluster), a new PostgreSQL database per data directory, so the same tests
// run on both backends and never see each other's rows.
#include <filesystem>
#include <string>

namespace Corvel::Server::TestDatabase {

bool UsesPostgres();
// Why the PostgreSQL cluster cannot be used here (not installed, not started), or empty.
std::string Unavailable();
// The --database value for a server on `dataDir`: empty for SQLite; on PostgreSQL a new empty
// database the first time a directory is named in this process, the same one after that.
std::string AddressFor(const std::filesystem::path& dataDir);
// Drops the database made for `dataDir`, if any.
void Forget(const std::filesystem::path& dataDir);

}  // namespace Corvel::Server::TestDatabase
