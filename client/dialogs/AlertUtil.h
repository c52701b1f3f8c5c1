#pragma once
// The short form of a popup request without an acknowledgement action.
#include <string>

namespace Corvel::Utility {

class AlertUtil {
 public:
  static void Popup(std::string message);
};

}  // namespace Corvel::Utility
