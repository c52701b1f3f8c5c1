// Reads arbitrary bytes as the preference file's content, the way the store does at start-up,
// and every stored value as a number and as a date. A read either yields a store or fails with
// an exception; a store written back must read back the same.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "client/storage/JsonPrefsData.h"
#include "client/storage/LocalDateTimeText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Corvel::Data::JsonPrefsData;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  JsonPrefsData::Dictionary dictionary;
  try {
    dictionary = JsonPrefsData::Decode(bytes);
  } catch (const std::exception&) {
    return 0;
  }
  for (const auto& [key, value] : dictionary) {
    (void)JsonPrefsData::TextToInt(value);
    (void)JsonPrefsData::TextToFloat(value);
    (void)Corvel::Data::LocalDateTimeText::Parse(value);
  }
  std::string written;
  try {
    written = JsonPrefsData::Encode(dictionary);
  } catch (const std::exception&) {
    // Only texts that are not UTF-8 fail to encode, and Decode refuses those.
    std::abort();
  }
  if (JsonPrefsData::Decode(written) != dictionary) std::abort();
  return 0;
}
