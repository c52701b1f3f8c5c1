/*
 * Keeps the access token in a static string in front of its preference entry. Get goes from memory
 * to the store and, when both have nothing, to Generate, which fills both. Remove touches only the
 * store, so Get goes on returning the token in memory until ResetMemory or a restart.
 */
#include "client/storage/UserAccessToken.h"

#include <algorithm>
#include <optional>

#include "client/storage/JsonPrefs.h"
#include "client/storage/PlayerPrefConstKey.h"
#include "platform/os/Uuid.h"

namespace Corvel::Domain::User {

using Corvel::Application::PlayerPrefConstKey;
using Corvel::Data::JsonPrefs;

// Empty means that no token has been read or generated yet in this run.
std::string UserAccessToken::accessToken;

std::string UserAccessToken::Get() {
  if (!accessToken.empty()) return accessToken;
  if (JsonPrefs::ContainsKey(PlayerPrefConstKey::AccessToken)) {
    std::string stored = JsonPrefs::GetString(PlayerPrefConstKey::AccessToken, std::string());
    // An empty stored text counts as no token and is replaced through Generate, although Has
    // reports true for it.
    if (!stored.empty()) {
      accessToken = std::move(stored);
      return accessToken;
    }
  }
  return Generate();
}

std::string UserAccessToken::Generate() {
  std::string token = Platform::Uuid::NewV4();
  // Dropping the 4 dashes from the 36 characters leaves 32.
  token.erase(std::remove(token.begin(), token.end(), '-'), token.end());
  // What a failed save puts back: the stored value, or that there was none.
  std::optional<std::string> earlier;
  if (JsonPrefs::ContainsKey(PlayerPrefConstKey::AccessToken)) {
    earlier = JsonPrefs::GetString(PlayerPrefConstKey::AccessToken, std::string());
  }
  JsonPrefs::SetString(PlayerPrefConstKey::AccessToken, token);
  try {
    JsonPrefs::Save();
  } catch (...) {
    // The store already holds the new token at this point; left there, a later Save from elsewhere
    // would write a token that no caller received.
    if (earlier) {
      JsonPrefs::SetString(PlayerPrefConstKey::AccessToken, std::move(*earlier));
    } else {
      JsonPrefs::Remove(PlayerPrefConstKey::AccessToken);
    }
    throw;
  }
  accessToken = token;
  return token;
}

bool UserAccessToken::Has() {
  return JsonPrefs::ContainsKey(PlayerPrefConstKey::AccessToken);
}

void UserAccessToken::Remove() {
  // With no entry there is nothing to remove, and the file is not saved.
  if (!JsonPrefs::ContainsKey(PlayerPrefConstKey::AccessToken)) return;
  JsonPrefs::Remove(PlayerPrefConstKey::AccessToken);
  JsonPrefs::Save();
}

void UserAccessToken::ResetMemory() {
  accessToken.clear();
}

}  // namespace Corvel::Domain::User
