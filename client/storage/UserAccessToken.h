#pragma once
// The access token that identifies this device's user to the server: 32 lowercase hexadecimal
// digits (a random UUID without its dashes), drawn from a cryptographic source because anyone who
// knows it acts as the user. It lives in memory for the run and in the preference file under
// "UserLogin_AccessToken".
//
// Hazard: the token is a credential. It must never reach a log line, a popup or an automation
// answer; pass it only to the request address that needs it.
#include <string>

#include "client/storage/PrefsFileError.h"

namespace Corvel::Domain::User {

//
// Every operation throws Corvel::Data::PrefsFileError when the device's storage fails (the
// preference file cannot be read or written); see Generate for what a failed save leaves.
class UserAccessToken {
 public:
  // The token to send: the one in memory, else the stored non-empty one, else a new one from
  // Generate (and its failure).
  static std::string Get();
  // Draws a new token, stores it, saves the preference file and only then keeps it in memory and
  // returns it. When the save fails, it throws PrefsFileError (GetOperation() == Write) and
  // everything is as before the call: the earlier token (or none) in memory, in the store and in
  // the file, so no later call hands out a token that was never stored. Sign-in catches it and
  // tells the user that the device's storage could not be written, instead of opening the
  // sign-in page with a token the app will have forgotten at its next start.
  static std::string Generate();
  // Whether the preference file holds the key, whatever its value.
  static bool Has();
  // Removes the stored token and saves; the in-memory one stays for the rest of the run. When the
  // save fails it throws PrefsFileError; the entry is then gone from memory but stays in the file
  // until a later save succeeds.
  static void Remove();

  // Forgets the in-memory token, as a new run would start. For restarts in tests.
  static void ResetMemory();

 private:
  static std::string accessToken;
};

}  // namespace Corvel::Domain::User
