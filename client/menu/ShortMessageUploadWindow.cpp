/*
 * Loads the message into the field on enable, recounts it every frame and sends it on a tap.
 * Recount is the step they share: it refills `indexes`, whose size Length() returns. Awake must
 * run first, because it saves the label's own colour before a Recount can paint over it, and hands
 * the button to the lock.
 */
#include "client/menu/ShortMessageUploadWindow.h"

#include "client/api/UserController.h"
#include "client/dialogs/AlertUtil.h"
#include "client/login/GameManager.h"
#include "client/menu/ProfileTextCounter.h"

namespace Corvel::Presentation::UI::Menu {

using Application::Manager::GameManager;

void ShortMessageUploadWindow::Awake() {
  if (Platform::Label* counter = textCounter.Get()) counterColor = counter->Color();
  if (Platform::Button* button = updateButton.Get()) {
    Own(button->onClick.Connect([this] { UpdateMessage(); }));
  }
  requestLock.Add(updateButton);
}

void ShortMessageUploadWindow::OnEnable() {
  if (Platform::InputField* field = textField.Get()) {
    GameManager* game = GameManager::Instance();
    const auto& user = game ? game->LoginUser() : nullptr;
    field->SetText(user ? user->ShortMessage() : std::string());
  }
  Recount();
  requestLock.Apply();
}

void ShortMessageUploadWindow::Update() {
  Recount();
}

void ShortMessageUploadWindow::Recount() {
  Platform::InputField* field = textField.Get();
  ProfileTextCounter::Refresh(field ? field->Text() : std::string(), MaxLength, indexes,
                              textCounter.Get(), counterColor, overLimitColor);
}

void ShortMessageUploadWindow::UpdateMessage() {
  // Length() is only as fresh as the last Recount, so the text about to be sent is counted here;
  // 100 elements pass, 101 do not.
  Recount();
  if (Length() > MaxLength) {
    Utility::AlertUtil::Popup(OverLimitMessage);
    return;
  }
  // Taken after the limit check, so a refused message never holds the lock.
  if (!requestLock.Acquire(*this)) return;
  std::function<void()> done = requestLock.Releaser();
  Platform::InputField* field = textField.Get();
  Scripts::Controller::UserController::ChangeShortMessageRequest(
      field ? field->Text() : std::string(),
      [done](bool) {
        if (GameManager* game = GameManager::Instance()) game->GetLoginUserRequest();
        done();
      },
      // A failure has had the request layer's popup.
      [done](const std::string&) { done(); });
}

}  // namespace Corvel::Presentation::UI::Menu
