#pragma once
// Total size of all card pictures in megabytes.
#include <span>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Response {

class FileSizeResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  float Data() const { return data; }

  static std::span<const JsonField<FileSizeResponse>> Fields();

 private:
  float data = 0;
};

}  // namespace Corvel::Scripts::Data::Response
