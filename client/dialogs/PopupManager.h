#pragma once
// The popup queue. Any code may ask for a popup at any time; requests wait here and are shown one
// at a time, in request order, on the screen "popup" added on top of the current screens. The
// popup's close button runs the request's acknowledgement action (if any) and then CloseRequest.
//
// The manager is a persistent client singleton: its routine survives every screen change. When a
// replacing load removes the popup screen without CloseRequest, the routine notices that no
// "popup" screen is loaded any more and goes on with the queue (the removed popup's action never
// runs). A popup screen that fails to load is logged and skipped the same way, so queued popups
// never wait for ever.
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "client/frame/SingletonBehaviour.h"

namespace Corvel::Application::Manager {

class PopupManager : public Utility::SingletonBehaviour<PopupManager> {
 public:
  static constexpr const char* kQualifiedName = "Corvel.Application.Manager.PopupManager";
  static constexpr const char* PopupSceneName = "popup";

  // Queues the popup and returns at once; it opens on a later frame. `callback` may be empty.
  void OpenRequest(std::string message, std::function<void()> callback = {});
  // Begins unloading "popup" when one is open; does nothing otherwise.
  void CloseRequest();

  // The text and acknowledgement action of the popup being shown (or last shown).
  const std::string& Message() const { return message; }
  const std::function<void()>& Callback() const { return callback; }
  bool IsOpen() const { return isOpen; }
  std::size_t QueuedCount() const { return requests.size(); }

  void Start() override;

 private:
  Platform::Routine PopupRoutine();

  std::deque<std::pair<std::string, std::function<void()>>> requests;
  bool isOpen = false;
  std::string message;
  std::function<void()> callback;
};

}  // namespace Corvel::Application::Manager
