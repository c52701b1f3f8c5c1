// The harness as end-to-end tests use it: the real client against a reference server running in
// the test process, every host and the CA given on the command line.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "server/TestServer.h"
#include "tests/support/AutomationProcess.h"
#include "tests/support/TempDirectory.h"

namespace {

using Corvel::Testing::AutomationProcess;
using Corvel::Testing::TempDirectory;
using nlohmann::json;

TEST(AppAgainstServer, StartsWithTheServersHostsAndQuits) {
  TempDirectory dir("app-server");
  Corvel::Server::TestServer server;
  server.Start(dir.Path() / "server");
  AutomationProcess app({"--api-base", server.ApiBase(), "--web-host", server.WebHost(),
                         "--image-host", server.ImageHost(), "--ca-file", server.CaFile().string(),
                         "--cache-dir", dir / "cache"});
  EXPECT_EQ(app.Send({{"op", "scenes"}})["scenes"], json::array({"login"}));
  EXPECT_EQ(app.Send({{"op", "step"}, {"frames", 30}})["ok"], true);
  EXPECT_EQ(app.Quit(), 0);
  server.Stop();
}

}  // namespace
