#pragma once
// The access token that identifies this device's user to the server: 32 lowercase hexadecimal
// digits (a random UUID without its dashes), drawn from a cryptographic source because anyone who
// knows it acts as the user. It lives in memory for the run and in the preference file under
// "UserLogin_AccessToken".
//
// Hazard: the token is a credential. It must never reach a log line, a popup or an automation
// answer; pass it only to the request address that needs it.
#include <string>

namespace Corvel::Domain::User {

class UserAccessToken {
 public:
  // The token to send: the one in memory, else the stored non-empty one, else a new one.
  static std::string Get();
  // Draws a new token, keeps it in memory, stores it and saves the preference file. A failed
  // save throws to the caller (the token then lives in memory until a later save succeeds).
  static std::string Generate();
  // Whether the preference file holds the key, whatever its value.
  static bool Has();
  // Removes the stored token and saves; the in-memory one stays for the rest of the run.
  static void Remove();

  // Forgets the in-memory token, as a new run would start. For restarts in tests.
  static void ResetMemory();

 private:
  static std::string accessToken;
};

}  // namespace Corvel::Domain::User
