/*
 * Builds the "store" operation, which can set the outcome of the next purchase or initialization
 * and answers with the store's description; a command with neither key only describes.
 */
#include "platform/automation/StoreOperation.h"

#include "platform/os/store/SandboxStore.h"

namespace Platform {

using nlohmann::json;

Driver::Operation StoreOperation(std::weak_ptr<SandboxStore> weakStore) {
  return [weakStore](const json& cmd) -> json {
    // The weak pointer keeps the operation from extending the store's life. Locking it holds the
    // store for this command, and once the store is gone the answer matches the driver's
    // placeholder.
    std::shared_ptr<SandboxStore> store = weakStore.lock();
    if (!store) return json{{"ok", false}, {"error", "not available"}};
    // Both are checked before either is applied, so a bad command changes nothing.
    for (const char* key : {"next", "init"}) {
      if (cmd.contains(key) && !cmd[key].is_string()) {
        return json{{"ok", false}, {"error", std::string("\"") + key + "\" must be a string"}};
      }
    }
    std::string next = cmd.value("next", std::string());
    std::string init = cmd.value("init", std::string());
    std::string error;
    if (cmd.contains("next")) error = SandboxStore::CheckPurchaseOutcome(next);
    if (error.empty() && cmd.contains("init")) error = SandboxStore::CheckInitializationOutcome(init);
    if (!error.empty()) return json{{"ok", false}, {"error", error}};
    if (cmd.contains("next")) store->SetNextPurchase(next);
    if (cmd.contains("init")) store->SetNextInitialization(init);
    json answer = store->Describe();
    answer["ok"] = true;
    return answer;
  };
}

}  // namespace Platform
