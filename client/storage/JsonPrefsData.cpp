#include "client/storage/JsonPrefsData.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <tuple>

#include "client/storage/JsonPrefsDefinition.h"
#include "client/storage/PrefsFileError.h"
#include "platform/core/Log.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/LocalClock.h"
#include "platform/text/Utf8.h"

namespace Corvel::Data {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

JsonPrefsData::JsonPrefsData() {
  Load();
  savedDictionary = Dictionary(saveDictionary);  // a copy; its pairs cannot be assigned
}

void JsonPrefsData::keyCheck(std::string_view _key) {
  if (_key.empty()) throw std::invalid_argument("invalid key!!");
}

const std::string* JsonPrefsData::Find(std::string_view key) const {
  auto it = saveDictionary.find(std::string(key));
  return it == saveDictionary.end() ? nullptr : &it->second;
}

void JsonPrefsData::SetString(std::string_view key, std::string value) {
  keyCheck(key);
  // The file is JSON, which holds only UTF-8: one ill-formed text kept in memory would make every
  // later Save fail, the access token's included.
  if (!Platform::Text::IsWellFormedUtf8(key)) {
    throw std::invalid_argument(
        "a preference key is not valid UTF-8; nothing was stored (convert the key to UTF-8)");
  }
  if (!Platform::Text::IsWellFormedUtf8(value)) {
    throw std::invalid_argument(fmt::format(
        "the value for the preference '{}' is not valid UTF-8; nothing was stored (convert the "
        "text to UTF-8 before storing it)",
        key));
  }
  saveDictionary[std::string(key)] = std::move(value);
}

std::string JsonPrefsData::GetString(std::string_view key, std::string _default) const {
  keyCheck(key);
  const std::string* value = Find(key);
  return value == nullptr ? std::move(_default) : *value;
}

std::optional<std::string> JsonPrefsData::GetJsonString(std::string_view key) const {
  keyCheck(key);
  const std::string* value = Find(key);
  if (value == nullptr) return std::nullopt;
  return *value;
}

std::string JsonPrefsData::IntToText(int value) {
  char buffer[16];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::optional<int> JsonPrefsData::TextToInt(std::string_view text) {
  text = Trim(text);
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  int value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::string JsonPrefsData::FloatToText(float value) {
  // Shortest text that reads back as the same float: "0.1", "1e+20", "inf", "nan".
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::optional<float> JsonPrefsData::TextToFloat(std::string_view text) {
  text = Trim(text);
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  float value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ptr != text.data() + text.size()) return std::nullopt;
  // Out of range: from_chars leaves value untouched; the nearest float is the useful reading.
  if (result.ec == std::errc::result_out_of_range) {
    return text.front() == '-' ? -HUGE_VALF : HUGE_VALF;
  }
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

void JsonPrefsData::SetInt(std::string_view key, int value) {
  keyCheck(key);
  SetString(key, IntToText(value));
}

int JsonPrefsData::GetInt(std::string_view key, int _default) const {
  keyCheck(key);
  const std::string* value = Find(key);
  if (value == nullptr) return _default;
  return TextToInt(*value).value_or(0);
}

void JsonPrefsData::SetFloat(std::string_view key, float value) {
  keyCheck(key);
  SetString(key, FloatToText(value));
}

float JsonPrefsData::GetFloat(std::string_view key, float _default) const {
  keyCheck(key);
  const std::string* value = Find(key);
  if (value == nullptr) return _default;
  return TextToFloat(*value).value_or(0.0f);
}

void JsonPrefsData::Remove(std::string_view key) {
  keyCheck(key);
  saveDictionary.erase(std::string(key));
}

bool JsonPrefsData::ContainsKey(std::string_view _key) const {
  return !_key.empty() && Find(_key) != nullptr;
}

std::vector<std::string> JsonPrefsData::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(saveDictionary.size());
  for (const auto& entry : saveDictionary) keys.push_back(entry.first);
  return keys;
}

void JsonPrefsData::Clear() {
  saveDictionary.clear();
}

std::string JsonPrefsData::Encode(const Dictionary& dictionary) {
  nlohmann::json json = Serialization<std::string, std::string>(dictionary);
  std::string bytes(ByteOrderMark);
  bytes += json.dump();
  bytes += '\n';
  return bytes;
}

JsonPrefsData::Dictionary JsonPrefsData::Decode(std::string_view bytes) {
  if (bytes.substr(0, ByteOrderMark.size()) == ByteOrderMark) {
    bytes.remove_prefix(ByteOrderMark.size());
  }
  nlohmann::json json = nlohmann::json::parse(bytes);
  if (!json.is_object()) throw std::invalid_argument("the content is not a JSON object");
  return std::move(json.get<Serialization<std::string, std::string>>().GetDictionary());
}

void JsonPrefsData::Save() {
  const std::string bytes = Encode(saveDictionary);
  try {
    Platform::AtomicFile::Write(JsonPrefsDefinition::FilePath(), bytes);
  } catch (const std::runtime_error& e) {
    throw PrefsFileError(PrefsFileError::Operation::Write, e.what());
  }
  savedDictionary = Dictionary(saveDictionary);  // a copy; its pairs cannot be assigned
}

void JsonPrefsData::Load() {
  saveDictionary = Dictionary();
  std::string path;
  try {
    path = JsonPrefsDefinition::FilePath();
  } catch (const std::runtime_error& e) {
    // No usable cache directory: a failure of the storage like any other for the caller.
    throw PrefsFileError(PrefsFileError::Operation::Read, e.what());
  }
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return;
  if (error) {
    throw PrefsFileError(
        PrefsFileError::Operation::Read,
        fmt::format("the preference file '{}' could not be examined ({}); it is kept as it is and "
                    "read again at the next preference operation",
                    path, error.message()));
  }
  if (status.type() != std::filesystem::file_type::regular) {
    // A directory, a FIFO (opening it would wait for a writer for ever) or a device: it never
    // becomes a preference file by reading it again.
    MoveAside(path, "it is not a regular file");
    return;
  }
  std::string bytes;
  try {
    bytes = Platform::AtomicFile::ReadAll(path);
  } catch (const std::exception& e) {
    // Gone since the check: as if there had been no file.
    if (!std::filesystem::exists(path, error) && !error) return;
    // A passing fault of the device (no free file descriptor, EIO, no memory) must not cost the
    // user the stored sign-in: the file stays, and the next operation tries again.
    throw PrefsFileError(
        PrefsFileError::Operation::Read,
        fmt::format("{}; the preference file is kept as it is and read again at the next "
                    "preference operation (if this persists, close other apps or restart the "
                    "device)",
                    e.what()));
  }
  try {
    saveDictionary = Decode(bytes);
  } catch (const nlohmann::json::parse_error& e) {
    // Not e.what(): the parser quotes the text it stopped at, which may be part of the token.
    MoveAside(path, fmt::format("not valid JSON at byte {}", e.byte));
  } catch (const std::exception& e) {
    MoveAside(path, e.what());
  }
}

void JsonPrefsData::MoveAside(const std::string& path, const std::string& reason) {
  saveDictionary = Dictionary();
  const Platform::LocalDateTime now = Platform::LocalClock::Now();
  const std::string stem =
      fmt::format("{}.corrupt-{:04}{:02}{:02}-{:02}{:02}{:02}", path, now.Year(), now.Month(),
                  now.Day(), now.Hour(), now.Minute(), now.Second());
  // The ".json" ending keeps the moved file through the start-up cache clearing.
  std::string aside = stem + ".json";
  std::error_code error;
  for (int n = 2; std::filesystem::exists(aside, error); ++n)
    aside = fmt::format("{}-{}.json", stem, n);
  std::filesystem::rename(path, aside, error);
  if (error) {
    Platform::Log::Error(fmt::format(
        "The preference file '{}' is damaged ({}) and cannot be moved aside ({}); starting with "
        "empty preferences, and the next save replaces it. Check the cache directory's "
        "permissions.",
        path, reason, error.message()));
    return;
  }
  Platform::Log::Warning(fmt::format(
      "The preference file '{}' is damaged ({}); it was moved to '{}' and the app starts with "
      "empty preferences, so the user has to sign in again.",
      path, reason, aside));
  PruneMovedAside(path, aside);
}

void JsonPrefsData::PruneMovedAside(const std::string& path, const std::string& kept) {
  namespace fs = std::filesystem;
  const fs::path file(path);
  const std::string prefix = file.filename().string() + ".corrupt-";
  const std::string keptName = fs::path(kept).filename().string();
  // "<prefix>YYYYMMDD-HHMMSS.json" or "<prefix>YYYYMMDD-HHMMSS-<n>.json", n from 2 on.
  struct Aside {
    std::string stamp;
    int n = 1;
    fs::path path;
  };
  std::vector<Aside> others;
  std::error_code error;
  for (fs::directory_iterator it(file.parent_path(), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name == keptName || !name.starts_with(prefix) || !name.ends_with(".json")) continue;
    const std::string_view rest =
        std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - 5);
    constexpr std::size_t stampSize = 15;
    if (rest.size() < stampSize || rest[8] != '-') continue;
    Aside aside{std::string(rest.substr(0, stampSize)), 1, it->path()};
    if (rest.size() > stampSize) {
      if (rest[stampSize] != '-') continue;
      const std::string_view counter = rest.substr(stampSize + 1);
      auto parsed = std::from_chars(counter.data(), counter.data() + counter.size(), aside.n);
      if (parsed.ec != std::errc() || parsed.ptr != counter.data() + counter.size()) continue;
    }
    others.push_back(std::move(aside));
  }
  // The one just moved stays whatever its name says (the clock may have been set back); of the
  // others, the newest by name stay.
  constexpr std::size_t keptOthers = MovedAsideKept - 1;
  if (others.size() <= keptOthers) return;
  std::sort(others.begin(), others.end(), [](const Aside& a, const Aside& b) {
    return std::tie(a.stamp, a.n) > std::tie(b.stamp, b.n);
  });
  for (std::size_t i = keptOthers; i < others.size(); ++i) {
    fs::remove(others[i].path, error);
    if (error) {
      Platform::Log::Warning(
          fmt::format("An old damaged preference file '{}' cannot be removed ({})",
                      others[i].path.string(), error.message()));
    }
  }
}

}  // namespace Corvel::Data
