/*
 * Checks two wrappers around a shared User record: UserName reads and writes through it, while
 * UserShortMessage leaves it alone. The tests keep their own pointer to the record, so they can
 * see directly what a wrapper did to it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "client/api/records/JsonDecoder.h"
#include "client/api/records/User.h"
#include "client/storage/UserName.h"
#include "client/storage/UserShortMessage.h"

namespace {

using Corvel::Domain::User::UserName;
using Corvel::Domain::User::UserShortMessage;
using Corvel::Scripts::Data::Entity::User;

std::shared_ptr<User> DecodeUser() {
  auto decoded = Corvel::Scripts::Data::Decode<User>(
      R"({"id":"u1","name":"太郎","short_message":"よろしく","coin":10})");
  EXPECT_TRUE(decoded) << decoded.Error();
  return std::make_shared<User>(std::move(decoded).Value());
}

TEST(UserName, ReadsAndChangesTheSharedRecord) {
  const auto user = DecodeUser();
  UserName name(user);
  EXPECT_EQ(name.GetUserName(), "太郎");
  name.ChangeUserName("花子");
  EXPECT_EQ(user->Name(), "花子") << "every holder of the record sees the new name";
  EXPECT_EQ(name.GetUserName(), "花子");
  // Without a record the name reads as empty.
  EXPECT_EQ(UserName(nullptr).GetUserName(), "");
}

TEST(UserShortMessage, HasNoBehaviour) {
  const auto user = DecodeUser();
  UserShortMessage message(user);
  bool errorCalled = false;
  message.Change("new", [&](std::string) { errorCalled = true; });
  // Get() is empty although the record holds a message, and Change() neither stores the text nor
  // reports an error.
  EXPECT_EQ(message.Get(), "");
  EXPECT_FALSE(errorCalled);
  EXPECT_EQ(user->ShortMessage(), "よろしく");
}

}  // namespace
