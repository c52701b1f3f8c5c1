#pragma once
// The preference store every part of the app calls: static forwarders to the one JsonPrefsData,
// which is created (and reads the file) at the first operation. Only Save() touches the disk;
// callers that change an entry call Save() right after.
//
// At the end of the process the store saves once more when something changed since the last
// save (registered with atexit when the store is created, so it runs while the settings that name
// the file still exist). A process that is killed skips that save: whatever was not saved
// explicitly is lost, as it should be.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/storage/JsonPrefsData.h"

namespace Corvel::Data {

class JsonPrefs {
 public:
  // The store, created on first use. Throws PrefsFileError when it cannot be created (the file
  // cannot be read, or there is no usable cache directory); the next operation then tries again.
  static JsonPrefsData& Data();

  static void SetString(std::string_view key, std::string value) {
    Data().SetString(key, std::move(value));
  }
  static std::string GetString(std::string_view key, std::string _default) {
    return Data().GetString(key, std::move(_default));
  }
  static void SetInt(std::string_view key, int value) { Data().SetInt(key, value); }
  static int GetInt(std::string_view key, int _default) { return Data().GetInt(key, _default); }
  static void SetFloat(std::string_view key, float value) { Data().SetFloat(key, value); }
  static float GetFloat(std::string_view key, float _default) {
    return Data().GetFloat(key, _default);
  }
  template <typename T>
  static void SetClass(std::string_view key, const T& obj) {
    Data().SetClass(key, obj);
  }
  template <typename T>
  static T GetClass(std::string_view key, T _default) {
    return Data().GetClass(key, std::move(_default));
  }
  template <typename T>
  static void SetList(std::string_view key, const std::vector<T>& list) {
    Data().SetList(key, list);
  }
  template <typename T>
  static std::vector<T> GetList(std::string_view key, std::vector<T> _default) {
    return Data().GetList(key, std::move(_default));
  }
  static void Remove(std::string_view key) { Data().Remove(key); }
  static bool ContainsKey(std::string_view _key) { return Data().ContainsKey(_key); }
  static std::vector<std::string> Keys() { return Data().Keys(); }
  static void Clear() { Data().Clear(); }
  static void Save() { Data().Save(); }

  // Saves when something changed since the last save (a failure is logged, not thrown) and drops
  // the store; the next operation reads the file again. What the end of the process does.
  static void Close();
  // Drops the store without saving, as a killed process would; the next operation reads the
  // file again. For restarts in tests.
  static void Discard();

 private:
  static std::unique_ptr<JsonPrefsData> dataInstance;
};

}  // namespace Corvel::Data
