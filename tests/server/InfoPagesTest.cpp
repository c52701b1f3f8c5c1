// The information pages the app's menu links to: each answers 200 with its page on the API's
// port, and nothing else below /info/ is a page.
#include "ServerFixture.h"

namespace Corvel::Server::Testing {
namespace {

class InfoPagesTest : public ServerFixture {};

TEST_F(InfoPagesTest, EveryPageAnswersWithItsHeading) {
  struct Case {
    const char* path;
    const char* heading;
  } cases[] = {
      {"/info/legal", "法令に基づく表記"},     {"/info/terms", "利用規約"},
      {"/info/support", "お問い合わせ"},       {"/info/credits", "クレジット"},
      {"/info/privacy", "プライバシーポリシー"}, {"/info/club", "クラブ公式サイト"},
      {"/info/home", "コルベル公式サイト"},    {"/info/social", "コルベル公式アカウント"},
  };
  for (const Case& c : cases) {
    Answer page = Get(c.path);
    EXPECT_EQ(page.status, 200) << c.path;
    EXPECT_NE(page.text.find(std::string("<h1>") + c.heading + "</h1>"), std::string::npos)
        << c.path << ": " << page.text;
  }
  auto head = NewClient()->Head("/info/terms");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_TRUE(head->body.empty());
  auto post = NewClient()->Post("/info/terms", "", "text/plain");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 404) << "pages are only read";
}

TEST_F(InfoPagesTest, OtherAddressesBelowInfoAreNotFound) {
  for (const char* path : {"/info/", "/info/Legal", "/info/legal/", "/info/../cards/front/1.jpg",
                           "/info/unknown"}) {
    EXPECT_EQ(Get(path).status, 404) << path;
  }
}

}  // namespace
}  // namespace Corvel::Server::Testing
