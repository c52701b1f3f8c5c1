#pragma once
// Whether a name or message change was made (the client does not act on it).
#include <span>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Response {

class UserNameChangeResponse : public ApiResponseBase {
 public:
  using JsonBase = ApiResponseBase;

  bool Data() const { return data; }

  static std::span<const JsonField<UserNameChangeResponse>> Fields();

 private:
  bool data = false;
};

}  // namespace Corvel::Scripts::Data::Response
