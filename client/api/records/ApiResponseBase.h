#pragma once
// The envelope of every server answer but the version record: "status" ("OK" on success) and
// "message" (the server's error text). The request layer does not look at it: a 200 answer is a
// success whatever its status says, and the payload then holds whatever was decoded (defaults
// for what the server left out).
#include <span>
#include <string>

#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Response {

class ApiResponseBase {
 public:
  const std::string& Status() const { return status; }
  const std::string& ErrorMessage() const { return message; }
  // Exactly "OK", case-sensitive.
  bool IsSuccess() const { return status == "OK"; }

  static std::span<const JsonField<ApiResponseBase>> Fields();

 private:
  std::string status;
  std::string message;
};

}  // namespace Corvel::Scripts::Data::Response
