#pragma once
// Decodes a record that the test expects to decode, failing the test (and returning a record of
// defaults) when it does not.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "client/api/records/JsonDecoder.h"

namespace Corvel::Scripts::Data::Testing {

template <class T>
T DecodeOk(const std::string& json) {
  auto result = Decode<T>(json);
  EXPECT_TRUE(result.Ok()) << result.Error() << "\n" << json;
  if (!result.Ok()) {
    return T{};
  }
  return std::move(result).Value();
}

}  // namespace Corvel::Scripts::Data::Testing
