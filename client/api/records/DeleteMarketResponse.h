#pragma once
// Whether a listing was withdrawn (the client does not act on it). The payload comes under
// "result".
#include <span>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Response {

class DeleteMarketResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  bool Data() const { return data; }

  static std::span<const JsonField<DeleteMarketResponse>> Fields();

 private:
  bool data = false;
};

}  // namespace Corvel::Scripts::Data::Response
