#pragma once
// scripts/cluster started for a test or a benchmark: a throwaway PostgreSQL cluster, N
// corvel-server processes and nginx in front, on free ports. The constructor returns once the
// script says it is ready (bounded by real time; throws with the script's stderr otherwise);
// the destructor stops all of it (SIGTERM to the script, which stops its children and deletes
// its files) and waits.
//
//   ClusterProcess cluster({.processes = 4});
//   httplib::SSLClient client("127.0.0.1", cluster.Port());
//   client.set_ca_cert_path(cluster.CaFile().c_str());
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Corvel::Testing {

class ClusterProcess {
 public:
  struct Options {
    int processes = 3;
    std::vector<std::string> args;  // more flags for scripts/cluster (--cards 12 ...)
  };
  struct Backend {
    pid_t pid = 0;
    int port = 0;
  };

  explicit ClusterProcess(Options options);
  ~ClusterProcess();
  ClusterProcess(const ClusterProcess&) = delete;
  ClusterProcess& operator=(const ClusterProcess&) = delete;

  int Port() const { return port_; }  // nginx
  const std::filesystem::path& CaFile() const { return caFile_; }
  std::string WebHost() const;
  std::string ApiBase() const { return WebHost() + "api/"; }
  std::string ImageHost() const;
  const std::vector<Backend>& Backends() const { return backends_; }
  const std::string& Database() const { return database_; }
  const std::filesystem::path& LogDir() const { return logDir_; }
  // What the script wrote to stderr so far (for failure messages).
  std::string Errors() const;

  // What this machine lacks to run a cluster (PostgreSQL's initdb, nginx), or empty.
  static std::string Missing();
  // A TCP port nothing listens on at the moment of the call.
  static int FreePort();

 private:
  pid_t pid_ = 0;
  int port_ = 0;
  std::filesystem::path dir_;
  std::filesystem::path caFile_;
  std::filesystem::path logDir_;
  std::string database_;
  std::vector<Backend> backends_;
};

}  // namespace Corvel::Testing
