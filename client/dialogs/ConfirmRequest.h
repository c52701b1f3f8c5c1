#pragma once
// One queued confirm dialog: title, message and the option buttons in display order.
#include <string>
#include <utility>
#include <vector>

#include "client/dialogs/ConfirmOption.h"

namespace Quivo::Core::Confirm {

class ConfirmRequest {
 public:
  ConfirmRequest() = default;
  ConfirmRequest(std::string title, std::string message, std::vector<ConfirmOption> options)
      : title(std::move(title)), message(std::move(message)), options(std::move(options)) {}

  const std::string& Title() const { return title; }
  const std::string& Message() const { return message; }
  const std::vector<ConfirmOption>& Options() const { return options; }

 private:
  std::string title;
  std::string message;
  std::vector<ConfirmOption> options;
};

}  // namespace Quivo::Core::Confirm
