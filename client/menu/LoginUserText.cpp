#include "client/menu/LoginUserText.h"

#include "client/login/GameManager.h"
#include "platform/core/Log.h"
#include "platform/ui/Label.h"

namespace Corvel::Presentation::UI {

void LoginUserText::Awake() {
  if (field != "name" && field != "shortMessage") {
    Platform::Log::Warning("LoginUserText: unknown field '" + field +
                           "' (use \"name\" or \"shortMessage\"); the text stays empty");
  }
  if (auto* label = Owner()->GetComponent<Platform::Label>()) label->SetRichTextEnabled(false);
}

void LoginUserText::Apply() {
  static const std::string kNone;
  auto* game = Application::Manager::GameManager::Instance();
  const auto& user = game ? game->LoginUser() : nullptr;
  const std::string* value = &kNone;
  if (user && field == "name") value = &user->Name();
  if (user && field == "shortMessage") value = &user->ShortMessage();
  // Compared in place, so a steady frame copies nothing; the record's name can change in memory,
  // so the value is compared, not only the record.
  if (applied && *value == shownValue && shown.lock() == user) return;
  applied = true;
  shown = user;
  shownValue = *value;
  if (auto* label = Owner()->GetComponent<Platform::Label>()) {
    label->SetText(value->empty() ? emptyText : *value);
  }
}

}  // namespace Corvel::Presentation::UI
