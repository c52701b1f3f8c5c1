#pragma once
// A text payload; no call of the client decodes it yet.
#include <span>
#include <string>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Response {

class NonceResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  const std::string& Data() const { return data; }

  static std::span<const JsonField<NonceResponse>> Fields();

 private:
  std::string data;
};

}  // namespace Corvel::Scripts::Data::Response
