#pragma once
// The sign-in pages that a phone's browser opens with a client's new token:
//   GET  /auth/guest?access_token=T             a page with one button that starts as a guest
//   POST /auth/guest (access_token, csrf)        makes (or finds) the guest account for T
//   GET  /auth/google?access_token=T[&link=true] development stand-in for Google sign-in
//   POST /auth/google (access_token, identity, link, csrf) signs in, or links, and finishes
// A GET changes nothing: link previews and prefetching browsers open addresses nobody pressed.
// Every form carries a SignInGuard token bound to the browser's sign-in session; a post without
// a valid one is refused. The Google stand-in takes any identity, so it exists only when
// development sign-in is switched on; otherwise /auth/google says Google sign-in is not
// configured. A finished page links to, and redirects to, <scheme>://guest_authorized or
// <scheme>://google_authorized through <a id="return">; when the app is itself a page of this
// origin that opened the window, the finished page's one script posts that link to it and
// closes the window. Every text put into the HTML is
// escaped; pages are not cached, send no referrer (their address carries a token) and may not be
// framed (a framed button could be pressed by a trick).
#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>

#include "server/GameStore.h"
#include "server/SignInGuard.h"

namespace Corvel::Server {

class AuthPages {
 public:
  struct Settings {
    std::string deepLinkScheme = "corvel";
    bool devGoogleSignIn = false;
    std::function<std::chrono::system_clock::time_point()> now;
  };

  AuthPages(GameStore& store, Settings settings);

  // Answers a request below /auth/; false when the address is not a sign-in page.
  bool Handle(const httplib::Request& request, httplib::Response& response);
  static void NotFound(httplib::Response& response);
  // The page for a sign-in that failed inside the server (the disk full, the database gone).
  static void ServerError(httplib::Response& response);
  static std::string EscapeHtml(std::string_view text);
  // A phone-sized page in the app's look: `title` (escaped) as the heading over `body` (HTML as
  // given), not cached, not framed, no referrer. No script runs but `script`, placed after the
  // body and allowed by its hash in the page's Content-Security-Policy.
  static void Page(httplib::Response& response, int status, const std::string& title,
                   const std::string& body, const std::string& head = {},
                   std::string_view script = {});

 private:
  void GuestForm(const httplib::Request& request, httplib::Response& response);
  void GuestSubmit(const httplib::Request& request, httplib::Response& response);
  void GoogleForm(const httplib::Request& request, httplib::Response& response);
  void GoogleSubmit(const httplib::Request& request, httplib::Response& response);
  void NotConfigured(httplib::Response& response);
  // The browser's sign-in session, made (and handed out as a cookie) when it has none.
  std::string Session(const httplib::Request& request, httplib::Response& response);
  bool CheckForm(const httplib::Request& request, httplib::Response& response,
                 std::string_view purpose);
  void Finish(httplib::Response& response, const char* link, const char* heading);

  GameStore& store_;
  Settings settings_;
  SignInGuard guard_;
};

}  // namespace Corvel::Server
