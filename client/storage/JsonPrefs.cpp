#include "client/storage/JsonPrefs.h"

#include <cstdlib>
#include <exception>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

namespace Corvel::Data {

std::unique_ptr<JsonPrefsData> JsonPrefs::dataInstance;

namespace {
void CloseAtExit() {
  JsonPrefs::Close();
}
}  // namespace

JsonPrefsData& JsonPrefs::Data() {
  if (!dataInstance) {
    auto created = std::make_unique<JsonPrefsData>();
    // Handlers registered with atexit run before the destruction of statics made earlier, so
    // the settings and the log that the final save uses are made now, before registering.
    static const bool registered = [] {
      (void)Platform::Settings::All();
      (void)Platform::Log::RemoveListener(0);
      return std::atexit(&CloseAtExit) == 0;
    }();
    (void)registered;
    dataInstance = std::move(created);
  }
  return *dataInstance;
}

void JsonPrefs::Close() {
  if (!dataInstance) return;
  try {
    if (dataInstance->HasUnsavedChanges()) dataInstance->Save();
  } catch (const std::exception& e) {
    Platform::Log::Error(std::string("The preferences could not be saved at exit: ") + e.what());
  }
  dataInstance.reset();
}

void JsonPrefs::Discard() {
  dataInstance.reset();
}

}  // namespace Corvel::Data
