#pragma once
// The service's information pages that the app's menu opens in the device browser, on the same
// HTTPS port as the API:
//   GET /info/legal    法令に基づく表記 (the seller's legal notice)
//   GET /info/terms    利用規約
//   GET /info/support  お問い合わせ
//   GET /info/credits  クレジット
//   GET /info/privacy  プライバシーポリシー
//   GET /info/club     the sports club's home page
//   GET /info/home     the service's home page
//   GET /info/social   the service's social-media page (the app has a field for it, no button)
// Short, plain, fixed texts of this reference deployment; nothing here reads the database or a
// token, so any browser may open them. Anything else below /info/ is 404.
#include <httplib.h>

namespace Corvel::Server {

class InfoPages {
 public:
  // Answers a request below /info/; false when the address names no page (or is not a GET).
  static bool Handle(const httplib::Request& request, httplib::Response& response);
  static void NotFound(httplib::Response& response);
};

}  // namespace Corvel::Server
