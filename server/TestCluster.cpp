/*
 * Connects a test to a cluster that is already running, using small text files in its state
 * folder. The constructor reads the client flags, opens a GameStore on the cluster's database,
 * empties the account tables and then notes how long each log file is. LogLines later reads from
 * those lengths on, which keeps lines from before the construction out. The addresses and the port
 * come from the flag map filled at construction.
 */
#include "server/TestCluster.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Corvel::Server {

namespace {

// An unset variable and an empty one both give an empty path, which Wanted takes as "no cluster".
std::filesystem::path State() {
  const char* state = std::getenv("CORVEL_TEST_CLUSTER");
  return state ? state : "";
}

std::string ReadLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// Everything the accounts made; the catalogue, the series and the shared keys stay.
constexpr const char* kReset =
    "TRUNCATE timeline, paid_draws, free_draws, markets, holdings, users RESTART IDENTITY CASCADE";

}  // namespace

bool TestCluster::Wanted() {
  return !State().empty();
}

std::string TestCluster::Unavailable() {
  auto state = State();
  if (state.empty() || !std::filesystem::exists(state / "unavailable")) return {};
  return ReadLine(state / "unavailable");
}

TestCluster::TestCluster(GameStore::Settings settings) {
  if (auto reason = Unavailable(); !reason.empty()) throw std::runtime_error(reason);
  auto state = State();
  if (!std::filesystem::exists(state / "database")) {
    throw std::runtime_error(fmt::format(
        "the shared cluster is not running (no {}); start it with tests/support/shared-cluster "
        "start {} build/release/server/corvel-server",
        (state / "database").string(), state.string()));
  }
  std::ifstream flags(state / "flags");
  for (std::string line; std::getline(flags, line);) {
    auto space = line.find(' ');
    // Splits at the first space, so a value may itself hold spaces. A line without a space is
    // skipped.
    if (space != std::string::npos) flags_[line.substr(0, space)] = line.substr(space + 1);
  }
  // The address getters use at(), so a missing flag is reported here, with the file's name, and
  // not later as a bare out_of_range.
  for (const char* flag : {"--api-base", "--web-host", "--image-host", "--ca-file"}) {
    if (!flags_.count(flag)) {
      throw std::runtime_error(fmt::format("the shared cluster printed no {} (in {})", flag,
                                           (state / "flags").string()));
    }
  }
  settings.database = ReadLine(state / "database");
  // WebHost reads flags_, so this has to come after the flags are loaded and checked.
  settings.imageBase = WebHost();
  store_ = std::make_unique<GameStore>(std::move(settings));
  store_->LoadCatalogue();
  store_->RunSql(kReset);
  logs_ = ReadLine(state / "logs");
  for (const auto& entry : std::filesystem::directory_iterator(logs_)) {
    if (entry.path().extension() == ".log") logStart_[entry.path()] = entry.file_size();
  }
}

int TestCluster::Port() const {
  const std::string host = ImageHost();
  return std::stoi(host.substr(host.rfind(':') + 1));
}

std::vector<std::string> TestCluster::LogLines() const {
  std::vector<std::string> lines;
  for (const auto& [file, start] : logStart_) {
    std::ifstream in(file, std::ios::binary);
    // The start is a byte count from file_size, so the file is opened in binary mode to make the
    // offset match.
    in.seekg(static_cast<std::streamoff>(start));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  return lines;
}

}  // namespace Corvel::Server
