#pragma once
// The steps end-to-end journeys take through the client's automation protocol. Each step checks
// that the answer says "ok" and, when it does not, reports the command and the answer, so a
// journey that goes wrong says where. Objects are named by key: "ref" (component field), "label"
// (the text shown) or "path". Launch starts the client against a test server; journeys keep
// their own Launch members on top of it, with the arguments each needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/TestServer.h"
#include "tests/support/AutomationProcess.h"

namespace Corvel::Testing::Journey {

inline nlohmann::json Ok(AutomationProcess& app, const nlohmann::json& command) {
  nlohmann::json answer = app.Send(command);
  EXPECT_EQ(answer.value("ok", false), true) << command.dump() << " -> " << answer.dump();
  return answer;
}

// Steps until the object is active (or not). Headless frames run far faster than the network
// and picture downloads, so the bound is real time (two minutes), not a frame count.
inline void Until(AutomationProcess& app, const char* key, const std::string& name,
                  bool active = true) {
  Ok(app, {{"op", "until"},
           {key, name},
           {"active", active},
           {"timeout_s", 120},
           {"max_frames", 100000000}});
}

inline void Tap(AutomationProcess& app, const char* key, const std::string& name) {
  Ok(app, {{"op", "tap"}, {key, name}});
}

inline nlohmann::json Get(AutomationProcess& app, const char* key, const std::string& name) {
  return Ok(app, {{"op", "get"}, {key, name}});
}

// The text the object shows, or "" when it shows none.
inline std::string Text(AutomationProcess& app, const char* key, const std::string& name) {
  nlohmann::json got = Get(app, key, name);
  return got["text"].is_string() ? got["text"].get<std::string>() : std::string();
}

// Whether the object exists and is active; a missing object is not an error here.
inline bool Shown(AutomationProcess& app, const char* key, const std::string& name) {
  nlohmann::json got = app.Send({{"op", "get"}, {key, name}});
  return got.value("ok", false) && got.value("exists", true) && got.value("active", false);
}

// The loaded screens, first loaded first.
inline std::vector<std::string> Scenes(AutomationProcess& app) {
  return Ok(app, {{"op", "scenes"}})["scenes"].get<std::vector<std::string>>();
}

// The command line that points the client at `server`, with its own cache directory.
inline std::vector<std::string> ClientArgs(const Corvel::Server::TestServer& server,
                                           const std::filesystem::path& cache) {
  return {"--cache-dir", cache.string(),          "--api-base",   server.ApiBase(),
          "--web-host",  server.WebHost(),        "--image-host", server.ImageHost(),
          "--ca-file",   server.CaFile().string()};
}

// The client started against `server` with its own cache directory, `extra` arguments after the
// usual ones (a screens directory, a deep link).
inline std::unique_ptr<AutomationProcess> Launch(const Corvel::Server::TestServer& server,
                                                 const std::filesystem::path& cache,
                                                 const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = ClientArgs(server, cache);
  args.insert(args.end(), extra.begin(), extra.end());
  return std::make_unique<AutomationProcess>(args);
}

// Launch, with the device's local clock set to `local` (ISO 8601) before anything else runs, so
// a journey never sees midnight pass.
inline std::unique_ptr<AutomationProcess> LaunchAt(const Corvel::Server::TestServer& server,
                                                   const std::filesystem::path& cache,
                                                   const std::string& local) {
  auto app = Launch(server, cache);
  Ok(*app, {{"op", "clock"}, {"local", local}});
  return app;
}

}  // namespace Corvel::Testing::Journey
