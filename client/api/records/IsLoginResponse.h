#pragma once
// Whether the token is the account's current one.
#include <span>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Response {

class IsLoginResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  bool Data() const { return data; }

  static std::span<const JsonField<IsLoginResponse>> Fields();

 private:
  bool data = false;
};

}  // namespace Corvel::Scripts::Data::Response
