#include "server/AuthPages.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>

#include "server/AccessToken.h"
#include "server/Refusal.h"

namespace Corvel::Server {

namespace {

// Phone-sized pages in the app's colours: warm paper behind a white panel, navy title, the
// accent blue for the one button a page offers. Japanese breaks by the strict rules (no line
// starts with a small kana or closing punctuation), and headings and short paragraphs are
// balanced so that no line is left with a character or two; browsers that know phrases break
// at them (auto-phrase), the others still balance.
constexpr const char* kStyle = R"css(<style>
*{box-sizing:border-box}
body{margin:0;padding:24px 16px;background:#f4f1ea;color:#333333;font-family:"Noto Sans CJK JP","Noto Sans JP",sans-serif;font-size:16px;line-height:1.4;-webkit-text-size-adjust:100%;line-break:strict;overflow-wrap:anywhere}
main{max-width:480px;margin:0 auto;background:#ffffff;border:2px solid #d9d2c3;border-radius:16px;padding:24px 20px}
h1{margin:0 0 16px;color:#1f3a5f;font-size:22px;font-weight:bold;text-wrap:balance;word-break:auto-phrase}
p{margin:0 0 16px;text-wrap:pretty;word-break:auto-phrase}
.note{color:#666666;font-size:14px}
.dev{background:#fff3cd;border:2px solid #e8b923;border-radius:10px;padding:8px 12px;font-size:14px}
label{display:block;margin:0 0 16px;font-size:14px;color:#666666}
input[type=text]{display:block;width:100%;margin-top:6px;padding:12px;font-size:16px;border:2px solid #d9d2c3;border-radius:10px}
button,a.button{display:block;width:100%;min-height:48px;padding:12px;border:0;border-radius:12px;background:#266bc8;color:#ffffff;font-size:18px;font-weight:bold;text-align:center;text-decoration:none;text-wrap:balance}
button:active,a.button:active{background:#2059a8}
</style>)css";

// What the phone's user reads on a page that refuses: the reason in Japanese, then the
// technical detail in English, small, for whoever reads it out to support.
std::string RefusalBody(int status, std::string_view detail) {
  const char* reason = nullptr;
  switch (status) {
    case 400:
      reason =
          "ログインに必要な情報が正しくありません。アプリに戻り、もう一度ログインからやり直して"
          "ください。";
      break;
    case 404:
      reason = "このページは見つかりません。アプリに戻り、もう一度ログインからやり直してください。";
      break;
    case 409:
      reason = "すでに別のアカウントと連携されているため、このままでは続けられません。";
      break;
    default:
      reason = "ログインできませんでした。アプリに戻り、もう一度お試しください。";
  }
  return fmt::format("<p>{}</p>\n<p class=\"note\">{}</p>", reason, AuthPages::EscapeHtml(detail));
}

// The finished page's script, for an app that is itself a page (the browser build) and opened
// this window: the link of the return button goes to that page by postMessage, addressed to this
// origin only (a window of another origin is never told, nor is one that is not an opener), and
// the window closes. Without an opener nothing happens and the page works as without scripts.
constexpr const char* kReturnToOpener =
    "(function(){var o=window.opener;if(!o)return;"
    "try{if(o.location.origin!==location.origin)return}catch(e){return}"
    "o.postMessage(document.getElementById(\"return\").getAttribute(\"href\"),location.origin);"
    "window.close()})();";

// The CSP source for a script: 'sha256-<base64 of its digest>'.
std::string ScriptHashSource(std::string_view script) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(script.data()), script.size(), digest.data());
  std::array<unsigned char, 4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1> base64{};
  EVP_EncodeBlock(base64.data(), digest.data(), static_cast<int>(digest.size()));
  return fmt::format("'sha256-{}'", reinterpret_cast<const char*>(base64.data()));
}

constexpr const char* kMalformedToken =
    "access_token must be 32 lowercase hexadecimal digits. Start the sign-in from the app again.";

}  // namespace

AuthPages::AuthPages(GameStore& store, Settings settings)
    : store_(store),
      settings_(std::move(settings)),
      guard_(store.SharedKey(SignInGuard::kKeyName, SignInGuard::NewKey)) {
  if (!settings_.now) settings_.now = [] { return std::chrono::system_clock::now(); };
}

// One pass over the input, so the ampersand of an entity just written is not escaped again: R&D's
// becomes R&amp;D&#39;s. Both quote characters are covered because results also go into attribute
// values. UTF-8 text passes unchanged, since bytes of multi-byte characters never equal these
// ASCII characters.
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

void AuthPages::NotFound(httplib::Response& response) {
  Page(response, 404, "ページが見つかりません",
       RefusalBody(404, "This sign-in page does not exist."));
}

void AuthPages::ServerError(httplib::Response& response) {
  Page(response, 500, "ログインできませんでした",
       "<p>サーバーで問題が起きたため、ログインできませんでした。しばらくしてから、アプリに戻って"
       "もう一度お試しください。</p>\n<p class=\"note\">The server could not complete the "
       "sign-in (internal error). Try again later.</p>");
}

// The order of the branches matters: the NotConfigured test comes before the two Google branches,
// so those run only with devGoogleSignIn on. Any other method on a known path, such as PUT, also
// returns false, and the response is then untouched so that the caller can answer.
bool AuthPages::Handle(const httplib::Request& request, httplib::Response& response) {
  bool get = request.method == "GET" || request.method == "HEAD";
  bool post = request.method == "POST";
  if (request.path == "/auth/guest" && get) {
    GuestForm(request, response);
  } else if (request.path == "/auth/guest" && post) {
    GuestSubmit(request, response);
  } else if (request.path == "/auth/google" && (get || post) && !settings_.devGoogleSignIn) {
    NotConfigured(response);
  } else if (request.path == "/auth/google" && get) {
    GoogleForm(request, response);
  } else if (request.path == "/auth/google" && post) {
    GoogleSubmit(request, response);
  } else {
    return false;
  }
  return true;
}

void AuthPages::Page(httplib::Response& response, int status, const std::string& title,
                     const std::string& body, const std::string& head, std::string_view script) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_header("Referrer-Policy", "no-referrer");
  response.set_header("X-Frame-Options", "DENY");
  // The app in the browser is served from this origin cross-origin isolated (these two headers): a
  // sign-in window it opens stays its opener's only while every page in that window is isolated
  // the same way. The pages load nothing from elsewhere, so the embedder policy costs nothing.
  response.set_header("Cross-Origin-Opener-Policy", "same-origin");
  response.set_header("Cross-Origin-Embedder-Policy", "require-corp");
  // The one script a page may carry is allowed by its hash, nothing else runs.
  const std::string scripts =
      script.empty() ? std::string() : fmt::format("script-src {}; ", ScriptHashSource(script));
  response.set_header("Content-Security-Policy",
                      fmt::format("default-src 'none'; {}style-src 'unsafe-inline'; "
                                  "form-action 'self'; frame-ancestors 'none'; base-uri 'none'",
                                  scripts));
  const std::string tail =
      script.empty() ? std::string() : fmt::format("\n<script>{}</script>", script);
  response.set_content(
      fmt::format("<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">{}"
                  "<title>{}</title>{}</head>\n<body><main>"
                  "<h1>{}</h1>\n{}\n</main>{}</body></html>\n",
                  head, EscapeHtml(title), kStyle, EscapeHtml(title), body, tail),
      "text/html; charset=utf-8");
}

void AuthPages::Finish(httplib::Response& response, const char* link, const char* heading) {
  std::string target = EscapeHtml(fmt::format("{}://{}", settings_.deepLinkScheme, link));
  Page(response, 200, heading,
       fmt::format("<p>アプリに戻ります。戻らない場合は次のボタンを押してください。</p>\n"
                   "<p><a id=\"return\" class=\"button\" href=\"{0}\">アプリに戻る</a></p>",
                   target),
       fmt::format("<meta http-equiv=\"refresh\" content=\"0;url={}\">", target), kReturnToOpener);
}

void AuthPages::NotConfigured(httplib::Response& response) {
  Page(response, 501, "Google でのログインは使えません",
       "<p>このサーバーでは Google でのログインが設定されていません。"
       "アプリに戻り、ゲストとしてはじめてください。</p>\n"
       "<p class=\"note\">Google sign-in is not configured on this server.</p>");
}

// Call it before making a form's token, which must be built from the session returned here. An
// existing session is kept because a new one would replace the cookie and so break forms still
// open in other tabs.
std::string AuthPages::Session(const httplib::Request& request, httplib::Response& response) {
  std::string session = SignInGuard::SessionIn(request.get_header_value("Cookie"));
  if (session.empty()) session = SignInGuard::NewSession();
  // Handed out again each time: the cookie's lifetime starts with the newest form.
  response.set_header("Set-Cookie", SignInGuard::CookieFor(session));
  return session;
}

// Writes the 403 page itself when the check fails, so a caller that gets false must return without
// writing another. The purpose must be the exact string the form was issued with. The cookie is
// read directly instead of through Session, which would make up a new session for a browser that
// sent none.
bool AuthPages::CheckForm(const httplib::Request& request, httplib::Response& response,
                          std::string_view purpose) {
  std::string session = SignInGuard::SessionIn(request.get_header_value("Cookie"));
  if (guard_.Check(request.get_param_value("csrf"), purpose, session,
                   request.get_param_value("access_token"), settings_.now())) {
    return true;
  }
  Page(response, 403, "ページの有効期限が切れました",
       "<p>このページからはログインできません。アプリに戻り、もう一度ログインからやり直して"
       "ください。</p>\n<p class=\"note\">The form was not sent from this sign-in page, or it "
       "has expired. Start the sign-in from the app again.</p>");
  return false;
}

void AuthPages::GuestForm(const httplib::Request& request, httplib::Response& response) {
  std::string token = request.get_param_value("access_token");
  if (!AccessToken::IsWellFormed(token)) {
    Page(response, 400, "ログインできませんでした", RefusalBody(400, kMalformedToken));
    return;
  }
  std::string session = Session(request, response);
  std::string csrf = guard_.Token("guest", session, token, settings_.now());
  Page(response, 200, "ゲストとしてはじめる",
       fmt::format("<p>ボタンを押すとゲストアカウントでログインし、アプリに戻ります。</p>\n"
                   "<form method=\"post\" action=\"/auth/guest\">\n"
                   "<input type=\"hidden\" name=\"access_token\" value=\"{}\">\n"
                   "<input type=\"hidden\" name=\"csrf\" value=\"{}\">\n"
                   "<button type=\"submit\" id=\"start\">ゲストとしてはじめる</button>\n</form>",
                   EscapeHtml(token), EscapeHtml(csrf)));
}

void AuthPages::GuestSubmit(const httplib::Request& request, httplib::Response& response) {
  try {
    // A malformed token is told as such before the form's check, which it could never pass.
    std::string token = request.get_param_value("access_token");
    if (!AccessToken::IsWellFormed(token)) store_.BindGuest(token);
    if (!CheckForm(request, response, "guest")) return;
    store_.BindGuest(token);
    Finish(response, "guest_authorized", "ゲストとしてログインしました");
  } catch (const Refusal& refusal) {
    Page(response, refusal.HttpStatus(), "ログインできませんでした",
         RefusalBody(refusal.HttpStatus(), refusal.what()));
  }
}

void AuthPages::GoogleForm(const httplib::Request& request, httplib::Response& response) {
  std::string token = request.get_param_value("access_token");
  bool link = request.get_param_value("link") == "true";
  if (!AccessToken::IsWellFormed(token)) {
    Page(response, 400, "ログインできませんでした", RefusalBody(400, kMalformedToken));
    return;
  }
  std::string session = Session(request, response);
  std::string csrf = guard_.Token(link ? "google-link" : "google", session, token, settings_.now());
  Page(
      response, 200, link ? "Google アカウントと連携" : "Google でログイン",
      fmt::format("<p class=\"dev\">開発用の代わりのページです。本物の Google には接続せず、"
                  "入力したアカウント名をそのまま使います。<br>Development stand-in for Google "
                  "sign-in: any identity typed here is accepted.</p>\n"
                  "<p>Google アカウント（メールアドレスなど）を入力してください。</p>\n"
                  "<form method=\"post\" action=\"/auth/google\">\n"
                  "<input type=\"hidden\" name=\"access_token\" value=\"{}\">\n"
                  "<input type=\"hidden\" name=\"link\" value=\"{}\">\n"
                  "<input type=\"hidden\" name=\"csrf\" value=\"{}\">\n"
                  "<label>Google アカウント <input type=\"text\" name=\"identity\" id=\"identity\" "
                  "maxlength=\"254\" required autofocus></label>\n"
                  "<button type=\"submit\">{}</button>\n</form>",
                  EscapeHtml(token), link ? "true" : "false", EscapeHtml(csrf),
                  link ? "連携する" : "ログイン"));
}

void AuthPages::GoogleSubmit(const httplib::Request& request, httplib::Response& response) {
  bool link = request.get_param_value("link") == "true";
  std::string token = request.get_param_value("access_token");
  if (!AccessToken::IsWellFormed(token)) {
    Page(response, 400, link ? "連携できませんでした" : "ログインできませんでした",
         RefusalBody(400, kMalformedToken));
    return;
  }
  if (!CheckForm(request, response, link ? "google-link" : "google")) return;
  std::string identity = request.get_param_value("identity");
  while (!identity.empty() && (identity.back() == ' ' || identity.back() == '\t'))
    identity.pop_back();
  while (!identity.empty() && (identity.front() == ' ' || identity.front() == '\t'))
    identity.erase(0, 1);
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
         RefusalBody(refusal.HttpStatus(), refusal.what()));
  }
}

}  // namespace Corvel::Server
