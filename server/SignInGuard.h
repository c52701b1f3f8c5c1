#pragma once
// CSRF protection of the sign-in forms. Showing a form gives the browser a sign-in session (a
// random id in an HttpOnly, SameSite=Strict cookie) and puts a token in the form: an HMAC, under
// a key made at server start, of the form's purpose, the session id, the access token the form
// will bind and the moment it was issued. A post is accepted only with the cookie, a token made
// for that same session, purpose and access token, issued less than kLifetime ago. Another site
// can make a browser post, but cannot read the cookie or the form, so it cannot forge the pair.
//
// Nothing is stored per session, so a flood of form requests costs no memory. The key is kept
// in the database (GameStore::SharedKey), so every server process on it accepts the forms any of
// them showed, and a restart keeps forms open in browsers valid.
#include <chrono>
#include <string>
#include <string_view>

namespace Corvel::Server {

class SignInGuard {
 public:
  static constexpr const char* kCookie = "corvel_signin";
  static constexpr std::chrono::seconds kLifetime{900};

  static constexpr const char* kKeyName = "sign-in form key";

  // `hexKey`: 64 hexadecimal digits, as NewKey makes them.
  explicit SignInGuard(std::string_view hexKey);
  static std::string NewKey();

  // A new random session id (32 hex digits).
  static std::string NewSession();
  static bool IsSession(std::string_view session);
  // The Set-Cookie value that hands `session` to the browser.
  static std::string CookieFor(const std::string& session);
  // The session id in a Cookie request header, or empty.
  static std::string SessionIn(std::string_view cookieHeader);

  std::string Token(std::string_view purpose, std::string_view session,
                    std::string_view accessToken, std::chrono::system_clock::time_point now) const;
  bool Check(std::string_view token, std::string_view purpose, std::string_view session,
             std::string_view accessToken, std::chrono::system_clock::time_point now) const;

 private:
  std::string Mac(std::string_view purpose, std::string_view session, std::string_view accessToken,
                  long long issued) const;

  unsigned char key_[32];
};

}  // namespace Corvel::Server
