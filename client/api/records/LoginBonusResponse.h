#pragma once
// Whether this call granted today's login bonus. The payload comes under "result".
#include <span>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Response {

class LoginBonusResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  bool Data() const { return data; }

  static std::span<const JsonField<LoginBonusResponse>> Fields();

 private:
  bool data = false;
};

}  // namespace Corvel::Scripts::Data::Response
