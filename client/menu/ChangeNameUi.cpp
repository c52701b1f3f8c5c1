/*
 * Checks and sends a new user name, with one stored count, indexes, serving both the counter and
 * the length limit. Awake saves the counter's normal colour before Recount can repaint it for an
 * overlong name.
 */
#include "client/menu/ChangeNameUi.h"

#include "client/api/UserController.h"
#include "client/dialogs/AlertUtil.h"
#include "client/login/GameManager.h"
#include "client/menu/ProfileTextCounter.h"

namespace Corvel::Presentation::UI {

using Application::Manager::GameManager;

void ChangeNameUi::Awake() {
  if (Platform::Label* counter = textCounter.Get()) counterColor = counter->Color();
}

void ChangeNameUi::OnEnable() {
  if (!isInitialize) {
    if (Platform::Button* button = updateButton.Get()) {
      Own(button->onClick.Connect([this] { UpdateName(); }));
    }
    isInitialize = true;
  }
  if (Platform::InputField* field = inputField.Get()) {
    GameManager* game = GameManager::Instance();
    const auto& user = game ? game->LoginUser() : nullptr;
    field->SetText(user ? user->Name() : std::string());
  }
  // Counts at once, so the counter matches the name just loaded without waiting for the next
  // Update.
  Recount();
}

void ChangeNameUi::Update() {
  Recount();
}

void ChangeNameUi::Recount() {
  Platform::InputField* field = inputField.Get();
  ProfileTextCounter::Refresh(field ? field->Text() : std::string(), MaxLength, indexes,
                              textCounter.Get(), counterColor, overLimitColor);
}

void ChangeNameUi::UpdateName() {
  // Length() returns the last count, and the text may have changed since the last frame. A name of
  // 20 elements passes; 21 are refused.
  Recount();
  if (Length() > MaxLength) {
    Utility::AlertUtil::Popup(OverLimitMessage);
    return;
  }
  Platform::InputField* field = inputField.Get();
  Scripts::Controller::UserController::ChangeUserNameRequest(
      field ? field->Text() : std::string(),
      [](bool) {
        // The answer's value is ignored: true and false both lead to the refresh.
        if (GameManager* game = GameManager::Instance()) game->GetLoginUserRequest();
      },
      {});
  Owner()->SetActive(false);
}

}  // namespace Corvel::Presentation::UI
