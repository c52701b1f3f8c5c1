#pragma once
// The one in-memory preference store behind JsonPrefs: string keys to string values, read from
// the preference file when the store is constructed and written back whole by Save(). Setters,
// Remove and Clear change memory only; nothing reaches the disk until Save().
//
// File: the UTF-8 byte-order mark, one compact JSON object {"keys":[...],"values":[...]} of
// strings on one line, one line feed. Numbers are stored in an invariant form (decimal digits,
// "." as the decimal point) so that a change of the device's language never makes a stored value
// unreadable. Records and lists are stored as their JSON text, a string inside "values".
//
// Hazards handled here:
// - A file whose content does not parse (or that is not a regular file at all) is moved aside to
//   "<file>.corrupt-<local time>.json" with a warning, and the store starts empty; otherwise the
//   app could never start again until the user deleted the file by hand. Each such file may hold
//   a token, so only the newest MovedAsideKept of them are kept; older ones are deleted.
// - A file that cannot be read (an I/O error: no free file descriptor, EIO, no memory) is left
//   where it is and the constructor throws PrefsFileError: moving it aside would sign the user
//   out over a passing fault. JsonPrefs creates no store then, so the next operation reads again.
// - Save() replaces the file atomically; a failed save throws and leaves the old file and the
//   memory as they were.
// - Log lines never quote the file's content: it holds the access token.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/storage/Serialization.h"

namespace Corvel::Data {

class JsonPrefsData {
 public:
  using Dictionary = Serialization<std::string, std::string>::Map;

  // How many moved-aside damaged files stay in the cache directory.
  static constexpr std::size_t MovedAsideKept = 3;

  // Reads the file (see Load). Throws PrefsFileError when the file exists but cannot be read, or
  // when there is no usable cache directory to hold it.
  JsonPrefsData();

  // Throws std::invalid_argument, storing nothing, when the key or the value is not well-formed
  // UTF-8 (the file is JSON and could not be written with it).
  void SetString(std::string_view key, std::string value);
  std::string GetString(std::string_view key, std::string _default) const;

  void SetInt(std::string_view key, int value);
  // _default when absent; 0 when the stored text is not an integer.
  int GetInt(std::string_view key, int _default) const;

  void SetFloat(std::string_view key, float value);
  // _default when absent; 0 when the stored text is not a number.
  float GetFloat(std::string_view key, float _default) const;

  // T is converted with nlohmann's to_json/from_json, found by argument-dependent lookup.
  // GetClass throws nlohmann::json::exception when the stored text does not decode as a T.
  template <typename T>
  void SetClass(std::string_view key, const T& obj);
  template <typename T>
  T GetClass(std::string_view key, T _default) const;

  // Stored as the JSON text of Serialization<T>: {"target":[...]}.
  template <typename T>
  void SetList(std::string_view key, const std::vector<T>& list);
  template <typename T>
  std::vector<T> GetList(std::string_view key, std::vector<T> _default) const;

  void Remove(std::string_view key);
  // No key check: an empty key is simply absent.
  bool ContainsKey(std::string_view _key) const;
  std::vector<std::string> Keys() const;
  void Clear();
  // Writes the whole store to the file atomically. Throws PrefsFileError (the file and the memory
  // unchanged) when the file cannot be written, e.g. on a full disk or without a usable cache
  // directory.
  void Save();
  // Whether the store differs from what the file held when it was loaded or last saved. The
  // save at the end of the process is skipped without: rewriting an unchanged file costs a
  // flush to disk and fails for nothing on a full or read-only one.
  bool HasUnsavedChanges() const { return saveDictionary != savedDictionary; }

  std::optional<std::string> GetJsonString(std::string_view key) const;

  // Throws std::invalid_argument("invalid key!!") for an empty key.
  static void keyCheck(std::string_view _key);

  // The file's exact bytes for a store content, and back. Decode accepts the text with or
  // without the byte-order mark and throws std::exception-derived errors for anything that is
  // not the file's shape (not JSON, not an object, missing or non-string arrays, a key twice).
  static std::string Encode(const Dictionary& dictionary);
  static Dictionary Decode(std::string_view bytes);

  // Invariant number texts, shared by the setters and getters above.
  static std::string IntToText(int value);
  static std::optional<int> TextToInt(std::string_view text);
  static std::string FloatToText(float value);
  static std::optional<float> TextToFloat(std::string_view text);

  // Serializes a record with nlohmann::ordered_json when it supports it (keeping its declared
  // member order), else with nlohmann::json.
  template <typename T>
  static std::string ToJsonText(const T& obj);
  template <typename T>
  static T FromJsonText(const std::string& text);

 private:
  void Load();
  void MoveAside(const std::string& path, const std::string& reason);
  // Deletes the older moved-aside files of `path`, keeping `kept` and the newest others.
  static void PruneMovedAside(const std::string& path, const std::string& kept);
  const std::string* Find(std::string_view key) const;

  Dictionary saveDictionary;
  // The content as loaded or last saved; its order counts, as it does in the file.
  Dictionary savedDictionary;
};

template <typename T>
std::string JsonPrefsData::ToJsonText(const T& obj) {
  if constexpr (requires(nlohmann::ordered_json & j, const T& v) { to_json(j, v); }) {
    nlohmann::ordered_json json = obj;
    return json.dump();
  } else {
    nlohmann::json json = obj;
    return json.dump();
  }
}

template <typename T>
T JsonPrefsData::FromJsonText(const std::string& text) {
  if constexpr (requires(const nlohmann::ordered_json& j, T& v) { from_json(j, v); }) {
    return nlohmann::ordered_json::parse(text).template get<T>();
  } else {
    return nlohmann::json::parse(text).template get<T>();
  }
}

template <typename T>
void JsonPrefsData::SetClass(std::string_view key, const T& obj) {
  keyCheck(key);
  SetString(key, ToJsonText(obj));
}

template <typename T>
T JsonPrefsData::GetClass(std::string_view key, T _default) const {
  keyCheck(key);
  const std::string* text = Find(key);
  if (text == nullptr) return _default;
  return FromJsonText<T>(*text);
}

template <typename T>
void JsonPrefsData::SetList(std::string_view key, const std::vector<T>& list) {
  keyCheck(key);
  SetString(key, ToJsonText(Serialization<T>(list)));
}

template <typename T>
std::vector<T> JsonPrefsData::GetList(std::string_view key, std::vector<T> _default) const {
  keyCheck(key);
  const std::string* text = Find(key);
  if (text == nullptr) return _default;
  return std::move(FromJsonText<Serialization<T>>(*text).GetList());
}

}  // namespace Corvel::Data
