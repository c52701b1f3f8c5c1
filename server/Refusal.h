#pragma once
// A refused request: thrown by the store and the routes, turned by the API router into an HTTP
// error status with {"status":"NG","message":...}. The message is shown to people reading logs or
// answers, so it must never contain a token.
#include <stdexcept>
#include <string>

namespace Corvel::Server {

class Refusal : public std::runtime_error {
 public:
  Refusal(int httpStatus, const std::string& message)
      : std::runtime_error(message), httpStatus_(httpStatus) {}
  int HttpStatus() const { return httpStatus_; }

 private:
  int httpStatus_;
};

}  // namespace Corvel::Server
