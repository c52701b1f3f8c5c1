/*
 * Joins the platform's cache directory and the app's identity into one path string, and keeps no
 * copy of either.
 */
#include "client/storage/JsonPrefsDefinition.h"

#include "platform/os/AppIdentity.h"
#include "platform/os/CacheDirectory.h"

namespace Corvel::Data {

std::string JsonPrefsDefinition::FilePath() {
  return Platform::CacheDirectory::Path() + "/" + Platform::AppIdentity::CompanyName() + "." +
         Platform::AppIdentity::ProductName() + ".sd.json";
}

}  // namespace Corvel::Data
