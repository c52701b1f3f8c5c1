#include "client/dialogs/ConfirmWindow.h"

#include <string>

#include "platform/core/Log.h"

namespace Quivo::Core::Confirm {

void ConfirmWindow::Awake() {
  confirmWindowManager = Platform::Weak<ConfirmWindowManager>(ConfirmWindowManager::Instance());
}

void ConfirmWindow::Start() {
  if (ConfirmWindowManager* manager = confirmWindowManager.Get()) {
    request = manager->CurrentConfirmRequest();
  }
  ConfirmPartsContext* ctx = context.Get();
  Platform::Engine* engine = Platform::Engine::Current();
  if (!ctx || !engine) {
    Platform::Log::Error("confirm: ConfirmWindow has no context; set its \"context\" field");
    return;
  }
  if (Platform::Label* title = ctx->TitleText()) title->SetText(request.Title());
  if (Platform::Label* message = ctx->MessageText()) message->SetText(request.Message());
  Platform::GameObject* container = ctx->Container();
  for (std::size_t i = 0; i < request.Options().size(); ++i) {
    // The first option acts (spends, deletes); the ones after it are ways back.
    const Platform::TemplateRef& look = i > 0 && ctx->SecondaryOptionButtonTemplate().IsSet()
                                            ? ctx->SecondaryOptionButtonTemplate()
                                            : ctx->OptionButtonTemplate();
    Platform::GameObject* item = engine->Instantiate(look, container);
    if (!item) {
      Platform::Log::Error("confirm: the option button template could not be instantiated");
      return;
    }
    Platform::GameObject* buttonObject = item->FindPath(ctx->OptionButtonObjectName());
    Platform::GameObject* textObject = item->FindPath(ctx->OptionTextObjectName());
    Platform::Button* button =
        buttonObject ? buttonObject->GetComponent<Platform::Button>() : nullptr;
    Platform::Label* text = textObject ? textObject->GetComponent<Platform::Label>() : nullptr;
    if (!button || !text) {
      Platform::Log::Error(
          "confirm: the option button template lacks the button or text child named by "
          "optionButtonObjectName/optionTextObjectName");
    }
    if (text) text->SetText(request.Options()[i].OptionName());
    if (button) Own(button->onClick.Connect([this, i] { OnOptionClicked(i); }));
    // Distinct names give every option its own object path ("Option1", "Option2", ...), which
    // is how automation and tests tap a particular one.
    item->SetName("Option" + std::to_string(i + 1));
    item->MutableRect().localScale = {1, 1};
  }
}

void ConfirmWindow::OnOptionClicked(std::size_t index) {
  if (!isLock) {
    // A copy: the action may queue another dialog, which must not disturb this one's options.
    std::function<void()> action = request.Options()[index].Callback();
    try {
      if (action) action();
    } catch (...) {
      // Closed all the same: a dialog left on screen holds back every queued one. The button's
      // guard logs the exception.
      Close();
      throw;
    }
  }
  Close();
}

void ConfirmWindow::Close() {
  if (isLock) return;
  isLock = true;
  if (Platform::Engine* engine = Platform::Engine::Current()) {
    engine->UnloadScene(ConfirmWindowManager::ConfirmWindowSceneNameConst);
  }
}

}  // namespace Quivo::Core::Confirm
