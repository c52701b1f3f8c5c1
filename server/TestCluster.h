#pragma once
// The test run's shared scripts/cluster (tests/support/shared-cluster, started once by a CTest
// fixture) standing in for TestServer's in-process server: with CORVEL_TEST_CLUSTER naming the
// fixture's state folder, TestServer hands out the four client flags the cluster printed (nginx's
// addresses), gives the test a GameStore of its own on the cluster's database (the processes are
// stateless, so what it writes every process sees), and reads the servers' log files.
//
// Hazards: every start empties the accounts and all they own (holdings, listings, the timeline,
// draw counts; the catalogue and the keys stay), so that each test begins as on a new server:
// tests that share the cluster must run one at a time (CTest RESOURCE_LOCK). The processes keep
// real time and their own configuration (the defaults, 12 cards): a test that sets the clock or
// needs other settings cannot run on it.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/GameStore.h"

namespace Corvel::Server {

class TestCluster {
 public:
  static bool Wanted();
  // Why the shared cluster cannot run on this machine (PostgreSQL or nginx not installed), or
  // empty. A cluster that should run and does not is a failure, not a reason to skip.
  static std::string Unavailable();

  // Throws when the cluster cannot be reached. `settings.database` is filled in here.
  explicit TestCluster(GameStore::Settings settings);

  std::string ApiBase() const { return flags_.at("--api-base"); }
  std::string WebHost() const { return flags_.at("--web-host"); }
  std::string ImageHost() const { return flags_.at("--image-host"); }
  std::filesystem::path CaFile() const { return flags_.at("--ca-file"); }
  int Port() const;  // nginx's
  GameStore& Store() { return *store_; }
  // The servers' log lines written since this object was made, file by file.
  std::vector<std::string> LogLines() const;

 private:
  std::map<std::string, std::string> flags_;
  std::filesystem::path logs_;
  std::map<std::filesystem::path, std::uintmax_t> logStart_;  // bytes each log held at the start
  std::unique_ptr<GameStore> store_;
};

}  // namespace Corvel::Server
