#pragma once
// A yes/no answer under "result"; no call of the client decodes it yet.
#include <span>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Response {

class ContainsUserResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  bool Data() const { return data; }

  static std::span<const JsonField<ContainsUserResponse>> Fields();

 private:
  bool data = false;
};

}  // namespace Corvel::Scripts::Data::Response
