// Sign-in pages: guest accounts, the development Google page, linking, and replaced tokens.
#include <openssl/evp.h>
#include <openssl/sha.h>

#include "ServerFixture.h"

namespace Corvel::Server::Testing {
namespace {

class SignInTest : public ServerFixture {
 protected:
  bool IsLogin(const std::string& token) {
    auto answer = Api("user/is_login?access_token=" + token);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns a
    // bool. The check keeps an error answer from passing unnoticed as "not signed in".
    EXPECT_EQ(answer.status, 200) << answer.text;
    return answer.body["data"].get<bool>();
  }

  // Fills in and sends the development Google form shown for this token.
  Answer Google(const std::string& token, const std::string& identity, bool link = false) {
    // The form is opened first because the post needs its CSRF token and cookie. Its status is not
    // checked, so a token the form refuses is still posted and the caller sees the answer to the
    // post.
    auto form = OpenForm("/auth/google?access_token=" + token + (link ? "&link=true" : ""));
    return PostForm("/auth/google",
                    {{"access_token", token},
                     {"identity", identity},
                     {"link", link ? "true" : "false"},
                     {"csrf", form.csrf}},
                    form.cookie);
  }
};

TEST_F(SignInTest, GuestPageBindsTokenOnThePressAndLinksBackToTheApp) {
  std::string token = NewToken();
  EXPECT_FALSE(IsLogin(token));
  // Opening the page (a link preview, a prefetch) binds nothing: it offers the button.
  auto page = OpenForm("/auth/guest?access_token=" + token);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.text.find("ゲストとしてはじめる"), std::string::npos) << page.text;
  EXPECT_FALSE(page.csrf.empty()) << page.text;
  // The token must still be unbound after the page was shown; only the post below may change that.
  EXPECT_FALSE(IsLogin(token));

  auto done = PostForm("/auth/guest", {{"access_token", token}, {"csrf", page.csrf}}, page.cookie);
  EXPECT_EQ(done.status, 200) << done.text;
  EXPECT_NE(done.text.find("id=\"return\""), std::string::npos) << done.text;
  // The way back to the app is looked for twice, as a link to press and as a `url=` target.
  EXPECT_NE(done.text.find("href=\"corvel://guest_authorized\""), std::string::npos) << done.text;
  EXPECT_NE(done.text.find("url=corvel://guest_authorized"), std::string::npos) << done.text;
  EXPECT_TRUE(IsLogin(token));
  auto me = Me(token);
  // An empty Google identity marks the account as a guest's.
  EXPECT_EQ(me["google_auth_id"], "");

  // Reloading and pressing again keeps the same account.
  server.FollowSignInPage(server.WebHost() + "auth/guest?access_token=" + token);
  EXPECT_EQ(Me(token)["id"], me["id"]);
}

TEST_F(SignInTest, FollowingTheGuestPageSignsInAndReturnsTheDeepLink) {
  std::string token = NewToken();
  EXPECT_EQ(server.FollowSignInPage(server.WebHost() + "auth/guest?access_token=" + token),
            "corvel://guest_authorized");
  EXPECT_TRUE(IsLogin(token));
  // A page that does not finish (a malformed token) is an error naming what was answered.
  try {
    server.FollowSignInPage(server.WebHost() + "auth/guest?access_token=xyz");
    // Reached only when the call above did not throw. A try block is used here, not EXPECT_THROW,
    // because the message is examined too.
    ADD_FAILURE() << "a refused sign-in page was followed";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("400"), std::string::npos) << e.what();
  }
  // Nothing is expected to listen on port 1, so this covers a server that cannot be reached, where
  // there is no status to name.
  EXPECT_THROW(server.FollowSignInPage("http://127.0.0.1:1/auth/guest"), std::runtime_error);
}

TEST_F(SignInTest, GoogleFormSignsInTheSameAccountForTheSameIdentity) {
  std::string first = NewToken();
  auto form = Get("/auth/google?access_token=" + first);
  EXPECT_EQ(form.status, 200);
  EXPECT_NE(form.text.find("name=\"identity\""), std::string::npos) << form.text;
  // The form has to carry the access token itself, so that its post names the sign-in it belongs
  // to.
  EXPECT_NE(form.text.find("value=\"" + first + "\""), std::string::npos);

  auto done = Google(first, "player@example.com");
  EXPECT_EQ(done.status, 200) << done.text;
  EXPECT_NE(done.text.find("corvel://google_authorized"), std::string::npos);
  auto me = Me(first);
  EXPECT_EQ(me["google_auth_id"], "player@example.com");

  // A new sign-in with the same identity replaces the older token of that account.
  std::string second = NewToken();
  Google(second, "player@example.com");
  // The answer to the second sign-in is not checked on its own; reading the same id through the
  // new token proves it worked.
  EXPECT_EQ(Me(second)["id"], me["id"]);
  // A replaced token gets two kinds of answer: the login check reports a plain false, while calls
  // that need a user are refused with 401.
  EXPECT_FALSE(IsLogin(first));
  ExpectRefused(Api("user?access_token=" + first), 401);
  ExpectRefused(Api("request/login_bonus?access_token=" + first), 401);

  // Another user's record never shows the Google identity.
  std::string other = SignInGuest();
  (void)other;
  // Asked for by id and without an access token, so the server has no reason to treat the reader
  // as the account's owner.
  auto shown = Api("user/" + me["id"].get<std::string>());
  EXPECT_EQ(shown.body["data"]["google_auth_id"], "");
}

TEST_F(SignInTest, LinkingKeepsTheAccountAndItsToken) {
  std::string token = SignInGuest();
  // Taken before linking, so the id can be compared afterwards through the same token.
  auto guest = Me(token);
  auto form = Get("/auth/google?access_token=" + token + "&link=true");
  EXPECT_NE(form.text.find("name=\"link\" value=\"true\""), std::string::npos) << form.text;
  auto done = Google(token, "linked@example.com", true);
  EXPECT_EQ(done.status, 200) << done.text;
  EXPECT_NE(done.text.find("corvel://google_authorized"), std::string::npos);
  auto me = Me(token);
  // Linking adds the identity to the account in place: neither the id nor the token changes,
  // unlike a plain sign-in, which moves the account to the new token.
  EXPECT_EQ(me["id"], guest["id"]);
  EXPECT_EQ(me["google_auth_id"], "linked@example.com");

  // Signing in with that identity later reaches the linked account.
  std::string later = NewToken();
  Google(later, "linked@example.com");
  EXPECT_EQ(Me(later)["id"], guest["id"]);
}

TEST_F(SignInTest, LinkRefusals) {
  std::string taken = NewToken();
  Google(taken, "taken@example.com");
  std::string guest = SignInGuest();
  // The identity already belongs to the first account, so linking it to a second one is a
  // conflict, and the guest must come out of it unlinked.
  EXPECT_EQ(Google(guest, "taken@example.com", true).status, 409);
  EXPECT_EQ(Me(guest)["google_auth_id"], "");
  // A fresh token has no account behind it yet, so there is nothing to link to and the answer is
  // 401, not a new account.
  EXPECT_EQ(Google(NewToken(), "nobody@example.com", true).status, 401);
}

struct BadInput {
  // Test listings show the label instead of the case's bytes.
  friend void PrintTo(const BadInput& c, std::ostream* os) { *os << c.label; }
  const char* label;
  std::string token;
  std::string identity;
  int status;
};

class SignInInputTest : public SignInTest, public testing::WithParamInterface<BadInput> {};

// Google() opens the form and posts with the same bad values, so what is checked here is the
// answer to the post.
TEST_P(SignInInputTest, RefusedWithAPageAndNoAccount) {
  const auto& c = GetParam();
  auto page = Google(c.token, c.identity);
  EXPECT_EQ(page.status, c.status) << page.text;
  EXPECT_EQ(page.text.find("google_authorized"), std::string::npos);
  // Catches MarkupToken coming back unescaped. It runs for the other cases as well, so the refusal
  // page may not hold a script of its own.
  EXPECT_EQ(page.text.find("<script"), std::string::npos) << "unescaped input in: " << page.text;
}

// The identity cases use a well-formed token, so only the identity can cause the refusal.
// EmptyIdentity is two spaces: blank counts as empty. In ControlInIdentity the literal is split
// because a hex escape takes every hex digit that follows: "\x01b" would be the single character
// 0x1b, not 0x01 and then 'b'.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignInInputTest,
    testing::Values(BadInput{"ShortToken", "abc", "a@example.com", 400},
                    BadInput{"UppercaseToken", "0123456789ABCDEF0123456789ABCDEF", "a@example.com",
                             400},
                    BadInput{"EmptyIdentity", "0123456789abcdef0123456789abcdef", "  ", 400},
                    BadInput{"ControlInIdentity", "0123456789abcdef0123456789abcdef",
                             "a\x01"
                             "b",
                             400},
                    BadInput{"MarkupToken", "<script>alert(1)</script>", "a@example.com", 400}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.label); });

// The base64 SHA-256 of `text`, as a Content-Security-Policy hash source names a script.
std::string Sha256Base64(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  unsigned char base64[64] = {};
  EVP_EncodeBlock(base64, digest, SHA256_DIGEST_LENGTH);
  return reinterpret_cast<const char*>(base64);
}

// The finished page hands its link to an opener of the same origin (the app built for the
// browser) by its one script; a browser runs that script only if the policy allows exactly it,
// and keeps the opener only while every page of the sign-in window is cross-origin isolated as
// the app is. The form before it runs nothing.
TEST_F(SignInTest, OnlyTheFinishedPageRunsAScriptAndThePolicyAllowsItByItsHash) {
  std::string token = NewToken();
  auto form = OpenForm("/auth/guest?access_token=" + token);
  auto client = NewClient();
  auto done = client->Post("/auth/guest", httplib::Headers{{"Cookie", form.cookie}},
                           httplib::Params{{"access_token", token}, {"csrf", form.csrf}});
  ASSERT_TRUE(done);
  ASSERT_EQ(done->status, 200) << done->body;
  EXPECT_EQ(done->get_header_value("Cross-Origin-Opener-Policy"), "same-origin");
  EXPECT_EQ(done->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp");
  const std::string policy = done->get_header_value("Content-Security-Policy");
  std::smatch script;
  ASSERT_TRUE(std::regex_search(done->body, script, std::regex("<script>([^<]*)</script>")))
      << done->body;
  EXPECT_EQ(done->body.find("<script", script.position(0) + 1), std::string::npos);
  EXPECT_NE(script[1].str().find("postMessage"), std::string::npos);
  std::smatch sources;
  ASSERT_TRUE(std::regex_search(policy, sources, std::regex("script-src ([^;]*)"))) << policy;
  EXPECT_EQ(sources[1].str(), "'sha256-" + Sha256Base64(script[1].str()) + "'") << policy;
  EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << policy;

  auto formPage = client->Get(("/auth/guest?access_token=" + NewToken()).c_str());
  ASSERT_TRUE(formPage);
  EXPECT_EQ(formPage->body.find("<script"), std::string::npos);
  EXPECT_EQ(formPage->get_header_value("Content-Security-Policy").find("script-src"),
            std::string::npos);
  EXPECT_EQ(formPage->get_header_value("Cross-Origin-Opener-Policy"), "same-origin");
}

TEST_F(SignInTest, GuestPageRefusesMalformedTokenWithoutEchoingIt) {
  // The value decodes to `<b>x`, the raw text that must not appear in the page.
  auto page = Get("/auth/guest?access_token=%3Cb%3Ex");
  EXPECT_EQ(page.status, 400);
  EXPECT_EQ(page.text.find("<b>x"), std::string::npos);
  EXPECT_EQ(page.text.find("guest_authorized"), std::string::npos);
}

TEST_F(SignInTest, LoginCheckIsFalseNotAnErrorForUnknownOrMalformedTokens) {
  // A well-formed token nobody signed in with, one that is too short, and an empty one. The
  // std::string wrappers give the list a single element type, which the loop needs.
  for (const std::string& token : {NewToken(), std::string("xyz"), std::string()}) {
    auto answer = Api("user/is_login?access_token=" + token);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["status"], "OK");
    // Compares type as well as value: a null or an empty string would not equal false.
    EXPECT_EQ(answer.body["data"], false);
  }
}

}  // namespace
}  // namespace Corvel::Server::Testing
