#pragma once
// The sign-in pages that browsers open with a client's new token:
//   GET  /auth/guest?access_token=T            makes a guest account for T
//   GET  /auth/google?access_token=T[&link=true] development sign-in form (no real Google here)
//   POST /auth/google (access_token, identity, link) signs in, or links, and finishes
// A finished page links to, and redirects to, <scheme>://guest_authorized or
// <scheme>://google_authorized. Every text put into the HTML is escaped; pages are not cached and
// send no referrer, since their address carries a token.
#include <httplib.h>

#include <string>

#include "server/GameStore.h"

namespace Corvel::Server {

class AuthPages {
 public:
  AuthPages(GameStore& store, std::string deepLinkScheme)
      : store_(store), scheme_(std::move(deepLinkScheme)) {}

  void Register(httplib::Server& server);
  static std::string EscapeHtml(std::string_view text);

 private:
  void Guest(const httplib::Request& request, httplib::Response& response);
  void GoogleForm(const httplib::Request& request, httplib::Response& response);
  void GoogleSubmit(const httplib::Request& request, httplib::Response& response);
  void Finish(httplib::Response& response, const char* link, const char* heading);
  static void Page(httplib::Response& response, int status, const std::string& title,
                   const std::string& body, const std::string& head = {});

  GameStore& store_;
  std::string scheme_;
};

}  // namespace Corvel::Server
