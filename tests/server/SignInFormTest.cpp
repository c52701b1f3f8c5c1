// The sign-in forms accept only a post made from the page they showed: a CSRF token bound to the
// browser's sign-in session, the access token and the time. The development Google form exists
// only when switched on.
#include "ServerFixture.h"

namespace Corvel::Server::Testing {
namespace {

class SignInFormTest : public ServerFixture {
 protected:
  bool IsLogin(const std::string& token) {
    // get<bool>() throws when `data` is not a boolean, so an answer of the wrong shape fails the
    // test instead of reading as signed out.
    return Api("user/is_login?access_token=" + token).body["data"].get<bool>();
  }
};

struct ForgedPost {
  friend void PrintTo(const ForgedPost& c, std::ostream* os) { *os << c.label; }
  // Also becomes the suffix of the test's name, so labels must be unique and made of letters,
  // digits and underscores.
  const char* label;
  // Changes the post made from the guest page shown for `token`.
  std::function<void(FormPage& page, std::string& token, TestServer& server)> forge;
};

class ForgedGuestPostTest : public SignInFormTest,
                            public testing::WithParamInterface<ForgedPost> {};

// Starts from a page that was properly shown, then lets the case spoil one part of the post, so
// the 403 can be put down to that part.
TEST_P(ForgedGuestPostTest, RefusedAndNothingBound) {
  std::string token = NewToken();
  auto page = OpenForm("/auth/guest?access_token=" + token);
  ASSERT_EQ(page.status, 200) << page.text;
  // Stops here on an empty form token: NoToken would then change nothing, and TamperedToken would
  // call back() on an empty string.
  ASSERT_FALSE(page.csrf.empty());
  // A copy, so a case can post another access token while `token` stays the one the page was
  // opened for. Both are checked below, since a wrong binding could land on either.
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
                                 // Flips the last character and keeps the length. The choice
                                 // guarantees a change: a token ending in '0' now ends in '1', and
                                 // one ending in 'a' ends in '0'.
                                 page.csrf.back() = page.csrf.back() == '0' ? '1' : '0';
                               }},
                    ForgedPost{"Expired",
                               [](auto&, auto&, TestServer& server) {
                                 // Moves the server's clock instead of waiting; form token, cookie
                                 // and access token stay as the page gave them.
                                 server.SetNow(server.Now() + std::chrono::minutes(16));
                               }}),
    [](const testing::TestParamInfo<ForgedPost>& info) { return std::string(info.param.label); });

TEST_F(SignInFormTest, GoogleFormWithoutItsTokenTakesOverNobody) {
  std::string victim = NewToken();
  auto form = OpenForm("/auth/google?access_token=" + victim);
  ASSERT_EQ(form.status, 200) << form.text;
  EXPECT_NE(form.text.find("Development stand-in"), std::string::npos) << form.text;
  // The complete post must succeed first: it gives the identity an account and shows that the
  // later 403 is not a form that refuses everybody.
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
  // A sign-in with the same identity replaces the account's older token, so this one still working
  // shows the account was left alone.
  EXPECT_TRUE(IsLogin(victim));
}

TEST_F(SignInFormTest, GoogleSignInOffSaysItIsNotConfigured) {
  server.Stop();
  TestServer::Config config;
  config.devGoogleSignIn = false;
  server.Start({}, config);
  std::string token = NewToken();
  auto form = Get("/auth/google?access_token=" + token);
  EXPECT_EQ(form.status, 501) << form.text;
  EXPECT_NE(form.text.find("not configured"), std::string::npos) << form.text;
  EXPECT_EQ(form.text.find("name=\"identity\""), std::string::npos) << form.text;
  // Sent without a form token, yet 501 is expected and not 403: being switched off is answered
  // ahead of the form check.
  auto post = PostForm("/auth/google", {{"access_token", token}, {"identity", "a@example.com"}});
  EXPECT_EQ(post.status, 501) << post.text;
  EXPECT_FALSE(IsLogin(token));
  // Guests still sign in.
  SignInGuest();
}

}  // namespace
}  // namespace Corvel::Server::Testing
