/*
 * Clears the cache in two phases inside one routine that Awake starts: it lists the whole tree
 * first, then works through removeFilePaths, the queue that connects the phases. Files enter the
 * queue only if the extension test lets them through, and finding the queue empty is what triggers
 * the move to the next screen.
 */
#include "client/frame/CacheClearInitializer.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

#include "client/frame/ApplicationDataPath.h"
#include "platform/core/Log.h"

namespace Corvel::Application {

namespace fs = std::filesystem;

std::string CacheClearInitializer::ExtensionOf(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  auto dot = name.rfind('.');
  // A trailing dot counts as no extension, so "data." gives "", while a leading dot does count, so
  // ".json" gives ".json".
  if (dot == std::string::npos || dot + 1 == name.size()) return "";
  return name.substr(dot);
}

bool CacheClearInitializer::IsRemovable(const std::string& path) {
  std::string ext = ExtensionOf(path);
  if (ext.empty()) return false;
  for (const char* keep : {"json", "xml", "yml", "yaml"}) {
    // This is a case-sensitive substring match on the extension, so ".json5" is kept as well,
    // while ".JSON" counts as removable.
    if (ext.find(keep) != std::string::npos) return false;
  }
  return true;
}

void CacheClearInitializer::Awake() {
  StartRoutine(DeleteRoutine());
}

Platform::Routine CacheClearInitializer::DeleteRoutine() {
  std::vector<std::string> files;
  std::string cacheDir;
  try {
    cacheDir = Utility::ApplicationDataPath::cacheDir();
  } catch (const std::exception& e) {
    // Nothing to delete then; the user must still get on to the title screen.
    Platform::Log::Warning(std::string("cache clear: nothing deleted: ") + e.what());
  }
  if (!cacheDir.empty()) {
    std::error_code ec;
    fs::recursive_directory_iterator it(cacheDir, fs::directory_options::skip_permission_denied,
                                        ec);
    if (ec) Platform::Log::Warning("cache clear: cannot list the cache directory: " + ec.message());
    // The walk finishes before anything is deleted, so the iterator never moves over a tree this
    // routine is changing. An error while advancing ends the walk, but the files found so far
    // still go on to the second phase.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      // A separate error code is used so that one file whose type cannot be read is passed over
      // without ending the walk.
      std::error_code typeEc;
      if (it->is_regular_file(typeEc)) files.push_back(it->path().string());
    }
  }
  co_await Platform::NextFrame();
  for (const std::string& f : files) {
    if (IsRemovable(f)) removeFilePaths.push_back(f);
  }
  for (;;) {
    if (removeFilePaths.empty()) {
      Platform::Engine::Current()->LoadScene("login", Platform::LoadSceneMode::Replace);
      co_return;
    }
    std::string path = removeFilePaths.front();
    // The path leaves the queue before the deletion is tried, so a file that cannot be deleted is
    // not retried and the loop must come to an end.
    removeFilePaths.pop_front();
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) Platform::Log::Warning("cache clear: could not delete " + path + ": " + ec.message());
    co_await Platform::NextFrame();
  }
}

}  // namespace Corvel::Application
