#include "client/storage/JsonPrefs.h"

#include <cstdlib>
#include <exception>

#include "platform/core/Log.h"

namespace Corvel::Data {

std::unique_ptr<JsonPrefsData> JsonPrefs::dataInstance;

namespace {
void CloseAtExit() { JsonPrefs::Close(); }
}  // namespace

JsonPrefsData& JsonPrefs::Data() {
  if (!dataInstance) {
    auto created = std::make_unique<JsonPrefsData>();
    static const bool registered = (std::atexit(&CloseAtExit), true);
    (void)registered;
    dataInstance = std::move(created);
  }
  return *dataInstance;
}

void JsonPrefs::Close() {
  if (!dataInstance) return;
  try {
    dataInstance->Save();
  } catch (const std::exception& e) {
    Platform::Log::Error(std::string("The preferences could not be saved at exit: ") + e.what());
  }
  dataInstance.reset();
}

void JsonPrefs::Discard() { dataInstance.reset(); }

}  // namespace Corvel::Data
