#pragma once
// The server's answer to the version check: the current app version under "version". It has no
// envelope ("status", "message").
#include <span>
#include <string>

#include "client/api/records/JsonField.h"

namespace Corvel::Scripts::Data::Response {

class MasterResponse {
 public:
  const std::string& Version() const { return version; }

  static std::span<const JsonField<MasterResponse>> Fields();

 private:
  std::string version;
};

}  // namespace Corvel::Scripts::Data::Response
