// The sign-in forms accept only a post made from the page they showed: a CSRF token bound to the
// browser's sign-in session, the access token and the time. The development Google form exists
// only when switched on.
#include "ServerFixture.h"

namespace Corvel::Server::Testing {
namespace {

// The tests below share one pattern: open a form, post it with something changed or missing, then
// ask the API whether the access token became signed in. A status alone would not show that
// nothing was bound.
class SignInFormTest : public ServerFixture {
 protected:
  bool IsLogin(const std::string& token) {
    // get<bool> throws when "data" is not a boolean, so an error answer fails the test instead of
    // passing as "not signed in".
    return Api("user/is_login?access_token=" + token).body["data"].get<bool>();
  }
};

struct ForgedPost {
  friend void PrintTo(const ForgedPost& c, std::ostream* os) { *os << c.label; }
  // The label is also the test's name suffix, so it must be unique in its list and hold only
  // letters, digits and underscores.
  const char* label;
  // Changes the post made from the guest page shown for `token`.
  std::function<void(FormPage& page, std::string& token, TestServer& server)> forge;
};

// The form token a page of `target` hands out under the session of `cookie`.
std::string FormTokenOf(TestServer& server, const std::string& target, const std::string& cookie) {
  // Sends the caller's cookie with the request, so the page is shown for a session that already
  // exists.
  httplib::SSLClient client("127.0.0.1", server.Port());
  client.set_ca_cert_path(server.CaFile().c_str());
  client.enable_server_certificate_verification(true);
  auto result = client.Get(target.c_str(), httplib::Headers{{"Cookie", cookie}});
  std::smatch match;
  // A failed request and a page without the field both give an empty string, so the caller has to
  // check the result.
  if (!result ||
      !std::regex_search(result->body, match, std::regex(R"re(name="csrf" value="([^"]*)")re"))) {
    return {};
  }
  return match[1].str();
}

class ForgedGuestPostTest : public SignInFormTest,
                            public testing::WithParamInterface<ForgedPost> {};

TEST_P(ForgedGuestPostTest, RefusedAndNothingBound) {
  std::string token = NewToken();
  auto page = OpenForm("/auth/guest?access_token=" + token);
  ASSERT_EQ(page.status, 200) << page.text;
  // The untouched page must carry a form token first; otherwise the 403 below would prove nothing
  // about the change made by the case.
  ASSERT_FALSE(page.csrf.empty());
  // The case may replace this copy while `token` keeps the value the page was shown for. Both are
  // checked at the end, since in AnotherAccessToken they differ and neither may be signed in.
  std::string posted = token;
  GetParam().forge(page, posted, server);
  auto done = PostForm("/auth/guest", {{"access_token", posted}, {"csrf", page.csrf}}, page.cookie);
  EXPECT_EQ(done.status, 403) << done.text;
  EXPECT_EQ(done.text.find("guest_authorized"), std::string::npos) << done.text;
  EXPECT_FALSE(IsLogin(token));
  EXPECT_FALSE(IsLogin(posted));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForgedGuestPostTest,
    testing::Values(ForgedPost{"NoToken", [](auto& page, auto&, auto&) { page.csrf.clear(); }},
                    ForgedPost{"NoCookie", [](auto& page, auto&, auto&) { page.cookie.clear(); }},
                    ForgedPost{"CookieOfAnotherSession",
                               [](auto& page, auto&, auto&) {
                                 page.cookie = "corvel_signin=0123456789abcdef0123456789abcdef";
                               }},
                    ForgedPost{"AnotherAccessToken",
                               [](auto&, auto& token, auto&) { token = NewToken(); }},
                    ForgedPost{"TamperedToken",
                               [](auto& page, auto&, auto&) {
                                 // The last character always changes and the length stays the
                                 // same: a final 'a' becomes '0', a final '0' becomes '1'. back()
                                 // needs a non-empty string, which the test asserts before calling
                                 // this.
                                 page.csrf.back() = page.csrf.back() == '0' ? '1' : '0';
                               }},
                    // Same session, same access token, but issued by another form.
                    ForgedPost{"TokenOfTheGoogleForm",
                               [](auto& page, auto& token, TestServer& server) {
                                 page.csrf = FormTokenOf(
                                     server, "/auth/google?access_token=" + token, page.cookie);
                                 // This leaves only the lambda, and the post still follows.
                                 // Without the check, an empty token would be refused just as in
                                 // NoToken and the case would pass without testing the other
                                 // form's token.
                                 ASSERT_FALSE(page.csrf.empty());
                               }},
                    ForgedPost{"Expired",
                               [](auto&, auto&, TestServer& server) {
                                 // Moves the server's clock past the token's life after the page
                                 // was shown, so the test does not wait.
                                 server.SetNow(server.Now() + std::chrono::minutes(16));
                               }}),
    [](const testing::TestParamInfo<ForgedPost>& info) { return std::string(info.param.label); });

struct RefusedPage {
  friend void PrintTo(const RefusedPage& c, std::ostream* os) { *os << c.label; }
  const char* label;
  // "GET" fetches the target; any other value posts to it with the malformed access token "short".
  const char* method;
  std::string target;
  int status;
};

class RefusedSignInPageTest : public SignInFormTest,
                              public testing::WithParamInterface<RefusedPage> {};

TEST_P(RefusedSignInPageTest, SaysWhyInJapanese) {
  auto client = NewClient();
  // Targets go out exactly as the table writes them.
  client->set_url_encode(false);
  const auto& c = GetParam();
  auto result = std::string(c.method) == "GET"
                    ? client->Get(c.target.c_str())
                    : client->Post(c.target.c_str(), httplib::Params{{"access_token", "short"}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, c.status);
  EXPECT_NE(result->get_header_value("Content-Type").find("text/html"), std::string::npos);
  // The first paragraph, the one a reader sees, is Japanese (kana); English only in the note.
  std::smatch paragraph;
  // Takes the first plain <p> and its text up to the next tag. The match points into result->body,
  // which must outlive it.
  ASSERT_TRUE(std::regex_search(result->body, paragraph, std::regex("<p>([^<]*)</p>")))
      << result->body;
  // Kana in UTF-8 start with E3 81, E3 82 or E3 83: "の" is E3 81 AE. A paragraph of kanji alone or
  // of English has none of these.
  EXPECT_TRUE(paragraph[1].str().find("\xE3\x81") != std::string::npos ||
              paragraph[1].str().find("\xE3\x82") != std::string::npos ||
              paragraph[1].str().find("\xE3\x83") != std::string::npos)
      << paragraph[1].str();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSignInPageTest,
    testing::Values(RefusedPage{"GuestFormBadToken", "GET", "/auth/guest?access_token=x", 400},
                    RefusedPage{"GuestPostBadToken", "POST", "/auth/guest", 400},
                    RefusedPage{"GoogleFormBadToken", "GET", "/auth/google?access_token=x", 400},
                    RefusedPage{"GooglePostBadToken", "POST", "/auth/google", 400},
                    RefusedPage{"UnknownPage", "GET", "/auth/elsewhere", 404},
                    RefusedPage{"UnknownPost", "POST", "/auth/elsewhere", 404}),
    [](const testing::TestParamInfo<RefusedPage>& info) { return std::string(info.param.label); });

TEST_F(SignInFormTest, GoogleFormWithoutItsTokenTakesOverNobody) {
  std::string victim = NewToken();
  auto form = OpenForm("/auth/google?access_token=" + victim);
  ASSERT_EQ(form.status, 200) << form.text;
  EXPECT_NE(form.text.find("Development stand-in"), std::string::npos) << form.text;
  // The identity must own a signed-in account first, or there would be nothing to take over.
  ASSERT_EQ(PostForm("/auth/google",
                     {{"access_token", victim},
                      {"identity", "victim@example.com"},
                      {"link", "false"},
                      {"csrf", form.csrf}},
                     form.cookie)
                .status,
            200);

  // The attacker's post from elsewhere: a new token, the victim's identity, no form token.
  std::string attacker = NewToken();
  auto forged =
      PostForm("/auth/google",
               {{"access_token", attacker}, {"identity", "victim@example.com"}, {"link", "false"}});
  EXPECT_EQ(forged.status, 403) << forged.text;
  EXPECT_FALSE(IsLogin(attacker));
  // A completed sign-in with the same identity would replace this account's older token, so its
  // survival shows that the refused post changed nothing.
  EXPECT_TRUE(IsLogin(victim));
}

TEST_F(SignInFormTest, GoogleSignInOffSaysItIsNotConfigured) {
  // The fixture's server is already running, so it is stopped and started again with the other
  // setting. The token is made after that.
  server.Stop();
  TestServer::Config config;
  config.devGoogleSignIn = false;
  server.Start({}, config);
  std::string token = NewToken();
  auto form = Get("/auth/google?access_token=" + token);
  EXPECT_EQ(form.status, 501) << form.text;
  EXPECT_NE(form.text.find("not configured"), std::string::npos) << form.text;
  EXPECT_EQ(form.text.find("name=\"identity\""), std::string::npos) << form.text;
  // Carries neither form token nor cookie, which the enabled form answers with 403. The 501 here
  // shows that the switch is decided before the form token is looked at.
  auto post = PostForm("/auth/google", {{"access_token", token}, {"identity", "a@example.com"}});
  EXPECT_EQ(post.status, 501) << post.text;
  EXPECT_FALSE(IsLogin(token));
  // Guests still sign in.
  SignInGuest();
}

}  // namespace
}  // namespace Corvel::Server::Testing
