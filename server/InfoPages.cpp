/*
 * Answers GET and HEAD requests for a fixed set of information pages whose Japanese texts are
 * compiled in. Handle compares the request path with a constant table and gives the matching
 * entry, with a shared closing note, to AuthPages::Page. It returns false when it has written
 * nothing, so the caller can go on to NotFound for the 404 page. No state is kept between calls.
 */
#include "server/InfoPages.h"

#include <string_view>

#include "server/AuthPages.h"

namespace Corvel::Server {

namespace {

// One row of kPages: the exact request path, the page title and the HTML body. All three point at
// string literals, so a row owns nothing.
struct InfoPage {
  std::string_view path;
  const char* title;
  const char* body;
};

// The footer every page ends with: where the user goes next.
constexpr const char* kBack = "<p class=\"note\">このページを閉じると、アプリに戻ります。</p>";

constexpr InfoPage kPages[] = {
    {"/info/legal", "法令に基づく表記",
     "<p>販売事業者: コルベル運営事務局（参考サーバー）</p>\n"
     "<p>販売価格: アプリ内の各商品の購入画面に表示される価格です。</p>\n"
     "<p>支払方法: 各アプリストアの定める方法によります。</p>\n"
     "<p>返品・キャンセル: デジタルコンテンツの性質上、購入後の返品はお受けできません。</p>"},
    {"/info/terms", "利用規約",
     "<p>この規約は、コルベル（以下「本サービス」）の利用条件を定めるものです。</p>\n"
     "<p>第1条 利用者は、本規約に同意のうえ本サービスを利用するものとします。</p>\n"
     "<p>第2条 利用者は、他の利用者に迷惑をかける行為、不正な手段でカードやコインを得る行為を"
     "してはなりません。</p>\n"
     "<p>第3条 運営は、必要に応じて本サービスの内容を変更し、または提供を中止できます。</p>"},
    {"/info/support", "お問い合わせ",
     "<p>不具合やご意見は、アプリのユーザー名とお使いの端末の機種を添えてお知らせください。</p>\n"
     "<p>お問い合わせ先: support@corvel.invalid</p>\n"
     "<p class=\"note\">受付時間 平日 10:00〜18:00</p>"},
    {"/info/credits", "クレジット",
     "<p>企画・開発: コルベル開発チーム</p>\n"
     "<p>フォント: Noto Sans CJK（SIL Open Font License 1.1）</p>\n"
     "<p>選手の名前とデータはすべて架空のものです。</p>"},
    {"/info/privacy", "プライバシーポリシー",
     "<p>本サービスは、ログインに使うアクセストークン、ユーザー名、ひとこと、保有カードと"
     "コインの記録を保存します。</p>\n"
     "<p>これらはサービスの提供のためだけに使い、法令に基づく場合を除き第三者に提供しません。</p>\n"
     "<p>アクセストークンはハッシュ値として保存し、記録には残しません。</p>"},
    {"/info/club", "クラブ公式サイト",
     "<p>選手たちの所属するクラブの公式サイトです。</p>\n"
     "<p>試合日程、チケット、選手紹介は今後ここでお知らせします。</p>"},
    {"/info/home", "コルベル公式サイト",
     "<p>選手カードを集めて育てる、コルベルの公式サイトです。</p>\n"
     "<p>お知らせ、メンテナンス情報、キャンペーンはここに掲載します。</p>"},
    {"/info/social", "コルベル公式アカウント", "<p>最新情報は公式アカウントでもお届けします。</p>"},
};

}  // namespace

// The response is touched only when a page matches. Paths are compared whole, so "/info/terms"
// matches but "/info/terms/" gives false.
bool InfoPages::Handle(const httplib::Request& request, httplib::Response& response) {
  if (request.method != "GET" && request.method != "HEAD") return false;
  for (const InfoPage& page : kPages) {
    if (request.path == page.path) {
      AuthPages::Page(response, 200, page.title, std::string(page.body) + "\n" + kBack);
      return true;
    }
  }
  return false;
}

// Sends its own body, without kBack.
void InfoPages::NotFound(httplib::Response& response) {
  AuthPages::Page(response, 404, "ページが見つかりません",
                  "<p>このページは見つかりません。</p>\n"
                  "<p class=\"note\">This information page does not exist.</p>");
}

}  // namespace Corvel::Server
