#pragma once
// The steps every endpoint wrapper takes: a requester for the response record T with the
// wrapper's path, a success handler that hands the record's payload on, an error handler that
// passes the text on behind the default server-failure popup, and a GET with an empty parameter.
// The wrapper keeps nothing; results arrive on a later frame.
#include <functional>
#include <string>
#include <utility>

#include "client/api/ApiRequester.h"

namespace Corvel::Scripts::Controller::Core {

using ErrorHandler = std::function<void(const std::string&)>;

class ControllerRequest {
 public:
  template <class T>
  static void Get(const std::string& path, std::function<void(const T&)> onResponse,
                  ErrorHandler error) {
    ApiRequester<T> requester(path);
    requester.SetCallback(requester.Callback() + std::move(onResponse));
    requester.SetError(requester.Error() + [error = std::move(error)](const std::string& text) {
      if (error) error(text);
    });
    requester.GetAsync("");
  }

  // A value for an address: percent-encoded as UTF-8.
  static std::string Encode(std::string_view value) { return Platform::Text::PercentEncode(value); }
  static std::string Encode(int value) { return std::to_string(value); }
  // The access token of the signed-in user, ready for the address (one is made when none is
  // stored).
  static std::string EncodedToken();
};

}  // namespace Corvel::Scripts::Controller::Core
