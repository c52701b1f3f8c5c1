#pragma once
// The outcome of decoding one server answer: the record, or a text that says which member could
// not be read and why. Nothing is thrown; check Ok() before taking the value.
#include <optional>
#include <string>
#include <utility>

namespace Corvel::Scripts::Data {

template <class T>
class DecodeResult {
 public:
  static DecodeResult Success(T value) {
    DecodeResult result;
    result.value.emplace(std::move(value));
    return result;
  }
  static DecodeResult Failure(std::string error) {
    DecodeResult result;
    result.error = std::move(error);
    return result;
  }

  bool Ok() const { return value.has_value(); }
  explicit operator bool() const { return Ok(); }

  // Only when Ok().
  const T& Value() const& { return *value; }
  T& Value() & { return *value; }
  T&& Value() && { return std::move(*value); }

  // Empty when Ok().
  const std::string& Error() const { return error; }

 private:
  DecodeResult() = default;

  std::optional<T> value;
  std::string error;
};

}  // namespace Corvel::Scripts::Data
