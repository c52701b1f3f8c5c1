/*
 * Gives each data directory a PostgreSQL database of its own on the test cluster and drops it on
 * request. AddressFor creates the database at first use and keeps its name in a process-wide map;
 * Forget takes the entry out and drops the database. Both statements run over a short connection
 * to the cluster's "postgres" database, while callers receive the same URL with the new name in
 * it. Without CORVEL_TEST_POSTGRES, AddressFor returns an empty string and Forget does nothing.
 */
#include "server/TestDatabase.h"

#include <fmt/format.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

namespace Corvel::Server::TestDatabase {

namespace {

// Guards both the map and the counter below.
std::mutex mutex;
std::map<std::filesystem::path, std::string> databases;  // data directory -> database name
// Only ever counts up, so a name is not used twice in a process even after Forget. The process id
// keeps parallel test processes apart: the second database of process 4711 is test_4711_2.
int made = 0;

std::string ReadLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

std::filesystem::path State() {
  const char* state = std::getenv("CORVEL_TEST_POSTGRES");
  return state ? state : "";
}

// The cluster's URL with another database name in place of "postgres".
std::string WithDatabase(const std::string& url, const std::string& name) {
  auto at = url.find("/postgres?");
  if (at == std::string::npos) throw std::runtime_error("unexpected test cluster URL " + url);
  // "/postgres" is nine characters: at + 1 keeps the slash and at + 9 resumes at the "?", so
  // ".../postgres?a=b" becomes ".../test_4711_1?a=b".
  return url.substr(0, at + 1) + name + url.substr(at + 9);
}

void Run(const std::string& url, const std::string& sql) {
  PGconn* connection = PQconnectdb(url.c_str());
  if (PQstatus(connection) != CONNECTION_OK) {
    // The text belongs to the connection, so it is copied before PQfinish frees it.
    std::string message = PQerrorMessage(connection);
    PQfinish(connection);
    throw std::runtime_error("cannot reach the test PostgreSQL cluster: " + message);
  }
  PGresult* result = PQexec(connection, sql.c_str());
  // This is the status of a statement that returns no rows; a SELECT passed to Run would count as
  // failed.
  bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  std::string message = PQresultErrorMessage(result);
  PQclear(result);
  PQfinish(connection);
  if (!ok) throw std::runtime_error(fmt::format("{} failed: {}", sql, message));
}

}  // namespace

bool UsesPostgres() {
  return !State().empty();
}

std::string Unavailable() {
  auto state = State();
  if (state.empty()) return {};
  if (std::filesystem::exists(state / "unavailable")) return ReadLine(state / "unavailable");
  if (!std::filesystem::exists(state / "url")) {
    return fmt::format(
        "the test PostgreSQL cluster is not running (no {}); start it with scripts/temp-postgres "
        "start {}",
        (state / "url").string(), state.string());
  }
  return {};
}

std::string AddressFor(const std::filesystem::path& dataDir) {
  if (!UsesPostgres()) return {};
  if (auto reason = Unavailable(); !reason.empty()) throw std::runtime_error(reason);
  std::string url = ReadLine(State() / "url");
  std::lock_guard lock(mutex);
  auto found = databases.find(dataDir);
  if (found == databases.end()) {
    std::string name = fmt::format("test_{}_{}", ::getpid(), ++made);
    // Runs under the lock so that two threads naming one directory cannot both create a database.
    // The name is stored only after this succeeds, so a failure leaves no entry behind.
    Run(url, fmt::format("CREATE DATABASE {}", name));
    found = databases.emplace(dataDir, name).first;
  }
  return WithDatabase(url, found->second);
}

void Forget(const std::filesystem::path& dataDir) {
  if (!UsesPostgres()) return;
  std::string name;
  {
    std::lock_guard lock(mutex);
    auto found = databases.find(dataDir);
    if (found == databases.end()) return;
    name = found->second;
    databases.erase(found);
  }
  try {
    // The lock is already released, so a slow drop does not hold up other threads. FORCE ends
    // sessions still connected to the database, which would otherwise make the drop fail.
    Run(ReadLine(State() / "url"), fmt::format("DROP DATABASE IF EXISTS {} WITH (FORCE)", name));
  } catch (const std::exception&) {
    // The cluster is thrown away at the end of the run anyway.
  }
}

}  // namespace Corvel::Server::TestDatabase
