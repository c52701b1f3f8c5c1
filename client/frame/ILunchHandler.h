#pragma once

namespace Quivo::ApplicationUtility {

// Told when the app leaves the foreground and when it is back.
class ILunchHandler {
 public:
  virtual ~ILunchHandler() = default;
  virtual void OnSuspend() = 0;
  virtual void OnLunch() = 0;
};

}  // namespace Quivo::ApplicationUtility
