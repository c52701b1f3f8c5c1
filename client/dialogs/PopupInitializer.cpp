#include "client/dialogs/PopupInitializer.h"

#include "client/dialogs/PopupManager.h"
#include "platform/core/Log.h"

namespace Corvel::Application {

using Manager::PopupManager;

void PopupInitializer::Start() {
  Context::PopupPresenterContext* ctx = context.Get();
  if (!ctx) {
    Platform::Log::Error("popup: PopupInitializer has no context; set its \"context\" field");
    return;
  }
  PopupManager* manager = PopupManager::Instance();
  if (Platform::Label* text = ctx->PopupText()) text->SetText(manager ? manager->Message() : "");
  if (Platform::Button* button = ctx->CloseButton()) {
    Own(button->onClick.Connect([this] { OnCloseClicked(); }));
  }
  if (Platform::Button* button = ctx->WhitespaceButton()) {
    Own(button->onClick.Connect([this] { OnWhitespaceClicked(); }));
  }
}

void PopupInitializer::OnCloseClicked() {
  if (closed) return;
  closed = true;
  PopupManager* manager = PopupManager::Instance();
  if (!manager) return;
  // A copy: the action may queue another popup or change screens while it runs.
  std::function<void()> action = manager->Callback();
  auto close = [] {
    if (PopupManager* again = PopupManager::Instance()) again->CloseRequest();
  };
  try {
    if (action) action();
  } catch (...) {
    // Both buttons are disarmed already: without the close this popup would stay for good and
    // the queue behind it with it. The button's guard logs the exception.
    close();
    throw;
  }
  close();
}

void PopupInitializer::OnWhitespaceClicked() {
  if (closed) return;
  closed = true;
  if (PopupManager* manager = PopupManager::Instance()) manager->CloseRequest();
}

}  // namespace Corvel::Application
