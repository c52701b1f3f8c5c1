#pragma once
// The "cache_clear" screen: lists every file below the cache directory once, keeps those whose
// extension mentions json, xml, yml or yaml (so the preference file and the token survive) and
// files without an extension, deletes the rest one per frame, then loads "login". A file that
// cannot be deleted, or a cache directory that cannot be used at all, is logged and skipped, so
// the user is never left on this screen.
#include <deque>
#include <string>

#include "platform/core/Engine.h"

namespace Corvel::Application {

class CacheClearInitializer : public Platform::Component {
 public:
  static void DeclareFields(Platform::FieldList<CacheClearInitializer>&) {}

  void Awake() override;
  const std::deque<std::string>& RemoveFilePaths() const { return removeFilePaths; }

  // The extension as the platform reports it: from the last "." of the file name, with the dot;
  // "" when there is none.
  static std::string ExtensionOf(const std::string& path);
  static bool IsRemovable(const std::string& path);

 private:
  Platform::Routine DeleteRoutine();
  std::deque<std::string> removeFilePaths;
};

}  // namespace Corvel::Application
