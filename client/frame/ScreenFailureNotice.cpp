/*
 * Polls the load of the first screen from an engine pump and, if it ends with an error, puts a
 * plain text message over the whole window. Watch registers the pump, which takes itself off once
 * the load is done. A load without an error ends there; otherwise the scene name and error pass
 * through Text into Show.
 */
#include "client/frame/ScreenFailureNotice.h"

#include "platform/core/Log.h"
#include "platform/ui/Label.h"

namespace Corvel::Application {

std::string ScreenFailureNotice::Text(const std::string& sceneName, const std::string& error) {
  return "画面を表示できませんでした。\nThe screen definition screens/" + sceneName +
         ".json could not be read:\n" + error +
         "\nReinstall the app, or point --screens at a complete screens directory.";
}

void ScreenFailureNotice::Watch(Platform::Engine& engine,
                                std::shared_ptr<Platform::SceneOperation> load) {
  // The closure needs its own id to remove itself, but AddPump returns the id after the closure is
  // made, so both share one heap cell.
  auto id = std::make_shared<std::uint64_t>(0);
  *id = engine.AddPump([&engine, load, id] {
    if (!load->IsDone()) return;
    // Removing the pump destroys this closure: nothing of it is used afterwards.
    Platform::Engine& e = engine;
    std::shared_ptr<Platform::SceneOperation> done = load;
    e.RemoveService(*id);
    if (done->Error().empty()) return;
    Show(e, Text(done->SceneName(), done->Error()));
  });
}

void ScreenFailureNotice::Show(Platform::Engine& engine, const std::string& text) {
  Platform::Log::Error("the first screen could not be shown: " + text);
  Platform::GameObject* root = engine.CreateObject(ObjectName);
  engine.MarkPersistent(root);
  root->MutableRect().anchorMin = {0, 0};
  root->MutableRect().anchorMax = {1, 1};
  root->MutableRect().sizeDelta = {0, 0};
  Platform::GameObject* message = engine.CreateObject("Message", root);
  message->MutableRect().anchorMin = {0, 0};
  message->MutableRect().anchorMax = {1, 1};
  // The anchors stretch to the root, so this makes the message 80 units narrower and 160 shorter
  // than it.
  message->MutableRect().sizeDelta = {-80, -160};
  auto* label = message->AddComponent<Platform::Label>();
  // The error text is arbitrary, so markup characters in it must show as they are.
  label->SetRichTextEnabled(false);
  label->SetFontSize(26);
  label->SetAlignment(Platform::Alignment::MiddleCenter);
  // Light on the dark window: no theme was read.
  label->SetColor({0.92f, 0.92f, 0.92f, 1});
  label->SetText(text);
}

}  // namespace Corvel::Application
