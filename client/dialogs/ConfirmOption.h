#pragma once
// One choice of a confirm dialog: the button's label and the action it runs (may be empty).
// A small value, copied when passed.
#include <functional>
#include <string>
#include <utility>

namespace Quivo::Core::Confirm {

class ConfirmOption {
 public:
  ConfirmOption(std::string optionName, std::function<void()> callback = {})
      : optionName(std::move(optionName)), callback(std::move(callback)) {}

  const std::string& OptionName() const { return optionName; }
  const std::function<void()>& Callback() const { return callback; }

 private:
  std::string optionName;
  std::function<void()> callback;
};

}  // namespace Quivo::Core::Confirm
