#include "server/AuthPages.h"

#include <fmt/format.h>

#include "server/AccessToken.h"
#include "server/Refusal.h"

namespace Corvel::Server {

std::string AuthPages::EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

void AuthPages::Register(httplib::Server& server) {
  server.Get("/auth/guest",
             [this](const httplib::Request& q, httplib::Response& r) { Guest(q, r); });
  server.Get("/auth/google",
             [this](const httplib::Request& q, httplib::Response& r) { GoogleForm(q, r); });
  server.Post("/auth/google",
              [this](const httplib::Request& q, httplib::Response& r) { GoogleSubmit(q, r); });
  server.Get(R"(/auth/.*)", [](const httplib::Request&, httplib::Response& r) {
    Page(r, 404, "ページが見つかりません", "<p>This sign-in page does not exist.</p>");
  });
}

void AuthPages::Page(httplib::Response& response, int status, const std::string& title,
                     const std::string& body, const std::string& head) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_header("Referrer-Policy", "no-referrer");
  response.set_content(
      fmt::format("<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">{}"
                  "<title>{}</title></head>\n<body style=\"font-family: sans-serif; margin: 2em;\">"
                  "<h1>{}</h1>\n{}\n</body></html>\n",
                  head, EscapeHtml(title), EscapeHtml(title), body),
      "text/html; charset=utf-8");
}

void AuthPages::Finish(httplib::Response& response, const char* link, const char* heading) {
  std::string target = EscapeHtml(fmt::format("{}://{}", scheme_, link));
  Page(response, 200, heading,
       fmt::format("<p>アプリに戻ります。戻らない場合は次のリンクを押してください。</p>\n"
                   "<p><a id=\"return\" href=\"{0}\">アプリに戻る</a></p>",
                   target),
       fmt::format("<meta http-equiv=\"refresh\" content=\"0;url={}\">", target));
}

void AuthPages::Guest(const httplib::Request& request, httplib::Response& response) {
  try {
    store_.BindGuest(request.get_param_value("access_token"));
    Finish(response, "guest_authorized", "ゲストとしてログインしました");
  } catch (const Refusal& refusal) {
    Page(response, refusal.HttpStatus(), "ログインできませんでした",
         fmt::format("<p>{}</p>", EscapeHtml(refusal.what())));
  }
}

void AuthPages::GoogleForm(const httplib::Request& request, httplib::Response& response) {
  std::string token = request.get_param_value("access_token");
  bool link = request.get_param_value("link") == "true";
  if (!AccessToken::IsWellFormed(token)) {
    Page(response, 400, "ログインできませんでした",
         "<p>access_token must be 32 lowercase hexadecimal digits. Start the sign-in from the app "
         "again.</p>");
    return;
  }
  Page(
      response, 200, link ? "Google アカウントと連携" : "Google でログイン",
      fmt::format("<p>開発用のログインページです（本物の Google には接続しません）。"
                  "Google アカウント（メールアドレスなど）を入力してください。</p>\n"
                  "<form method=\"post\" action=\"/auth/google\">\n"
                  "<input type=\"hidden\" name=\"access_token\" value=\"{}\">\n"
                  "<input type=\"hidden\" name=\"link\" value=\"{}\">\n"
                  "<label>Google アカウント <input type=\"text\" name=\"identity\" id=\"identity\" "
                  "maxlength=\"254\" required autofocus></label>\n"
                  "<button type=\"submit\">{}</button>\n</form>",
                  EscapeHtml(token), link ? "true" : "false", link ? "連携する" : "ログイン"));
}

void AuthPages::GoogleSubmit(const httplib::Request& request, httplib::Response& response) {
  std::string token = request.get_param_value("access_token");
  std::string identity = request.get_param_value("identity");
  while (!identity.empty() && (identity.back() == ' ' || identity.back() == '\t'))
    identity.pop_back();
  while (!identity.empty() && (identity.front() == ' ' || identity.front() == '\t'))
    identity.erase(0, 1);
  bool link = request.get_param_value("link") == "true";
  try {
    if (link) {
      store_.LinkGoogle(token, identity);
      Finish(response, "google_authorized", "Google アカウントと連携しました");
    } else {
      store_.SignInGoogle(token, identity);
      Finish(response, "google_authorized", "Google でログインしました");
    }
  } catch (const Refusal& refusal) {
    Page(response, refusal.HttpStatus(), link ? "連携できませんでした" : "ログインできませんでした",
         fmt::format("<p>{}</p>", EscapeHtml(refusal.what())));
  }
}

}  // namespace Corvel::Server
