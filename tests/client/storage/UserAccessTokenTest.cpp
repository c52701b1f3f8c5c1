/*
 * Checks how the user's access token is created, stored, replaced and removed, and how storage
 * failures reach the caller. The tests compare two views of the token: the one UserAccessToken
 * gives during a run, and the one StoredToken() finds in the preference file after a simulated
 * restart. StoredToken() drops the in-memory token, so checks of what the current run still holds
 * have to come before it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <utility>
#include <vector>

#include "StorageTestSupport.h"
#include "client/storage/JsonPrefs.h"
#include "client/storage/PlayerPrefConstKey.h"
#include "client/storage/UserAccessToken.h"

namespace {

using Corvel::Application::PlayerPrefConstKey;
using Corvel::Data::JsonPrefs;
using Corvel::Domain::User::UserAccessToken;

// The whole string has to match, so 31 or 33 digits, capitals or dashes all fail.
bool IsTokenText(const std::string& token) {
  return std::regex_match(token, std::regex("[0-9a-f]{32}"));
}

class UserAccessTokenTest : public StorageTest::CacheDirTest {
 protected:
  // Reads through JsonPrefs because UserAccessToken::Get() would create a token where none is
  // stored. The "<absent>" default keeps a missing entry distinct from a stored empty string.
  std::string StoredToken() {
    Restart();
    return JsonPrefs::GetString(PlayerPrefConstKey::AccessToken, "<absent>");
  }
};

TEST_F(UserAccessTokenTest, FirstRunGetCreatesAndSavesAToken) {
  EXPECT_FALSE(UserAccessToken::Has());
  const std::string token = UserAccessToken::Get();
  EXPECT_TRUE(IsTokenText(token)) << token;
  EXPECT_TRUE(UserAccessToken::Has());
  EXPECT_EQ(UserAccessToken::Get(), token);
  EXPECT_EQ(StoredToken(), token);
  // StoredToken() has just cleared the memory, so this Get() can only return the same token by
  // loading it from the file.
  EXPECT_EQ(UserAccessToken::Get(), token) << "a later run reads the stored token";
}

TEST_F(UserAccessTokenTest, StoredEmptyValueCountsForHasButGetReplacesIt) {
  JsonPrefs::SetString(PlayerPrefConstKey::AccessToken, "");
  JsonPrefs::Save();
  Restart();
  EXPECT_TRUE(UserAccessToken::Has());
  const std::string token = UserAccessToken::Get();
  EXPECT_TRUE(IsTokenText(token)) << token;
  EXPECT_EQ(StoredToken(), token);
}

TEST_F(UserAccessTokenTest, GenerateAlwaysReplacesAndTheFileHoldsTheLast) {
  const std::string first = UserAccessToken::Generate();
  const std::string second = UserAccessToken::Generate();
  EXPECT_NE(first, second);
  EXPECT_EQ(UserAccessToken::Get(), second);
  EXPECT_EQ(StoredToken(), second);
}

TEST_F(UserAccessTokenTest, AFailedSaveKeepsTheEarlierStateAndReportsTheFailure) {
  // The first round starts with no file at all, the second with a token already saved. Removing
  // the file also clears what the first round's last Generate() left behind.
  for (const bool signedInBefore : {false, true}) {
    SCOPED_TRACE(signedInBefore ? "a new sign-in" : "the first sign-in");
    std::filesystem::remove(PrefsPath());
    Restart();
    const std::string earlier = signedInBefore ? UserAccessToken::Generate() : "<absent>";
    // In the first round the file does not exist and ReadFile() returns an empty string.
    const std::string fileBefore = StorageTest::ReadFile(PrefsPath());

    std::string error;
    {
      // With a limit of zero bytes no file can grow. The block ends the limit before the checks
      // below, and the last Generate() needs it gone to save again.
      StorageTest::FileSizeLimit fullDisk(0);
      try {
        UserAccessToken::Generate();
        ADD_FAILURE() << "the save should fail";
      } catch (const Corvel::Data::PrefsFileError& e) {
        EXPECT_EQ(e.GetOperation(), Corvel::Data::PrefsFileError::Operation::Write);
        error = e.what();
      }
    }
    EXPECT_NE(error.find("disk space"), std::string::npos) << error;
    EXPECT_EQ(UserAccessToken::Has(), signedInBefore);
    if (signedInBefore) {
      EXPECT_EQ(UserAccessToken::Get(), earlier);
    }
    // A change left pending here would let a later save write the token whose own save had failed.
    EXPECT_FALSE(JsonPrefs::Data().HasUnsavedChanges());
    EXPECT_EQ(StorageTest::ReadFile(PrefsPath()), fileBefore);
    EXPECT_EQ(StoredToken(), earlier);

    const std::string next = UserAccessToken::Generate();
    EXPECT_EQ(StoredToken(), next) << "a later save goes through";
  }
}

TEST_F(UserAccessTokenTest, WithoutAUsableCacheDirectoryEveryOperationReportsAStorageFailure) {
  // A regular file stands where the cache directory should be, so nothing can be stored beneath
  // it. It lies inside the test's own directory, which TearDown() deletes.
  StorageTest::WriteFile(dir / "taken", "a file where the directory should be");
  Platform::Settings::Set("cache_dir", (dir / "taken").string());
  // Has and Remove are listed too: an unusable directory must raise an error, not pass for an
  // empty store. An exception of another type escapes the catch below and fails the test.
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"Get", [] { UserAccessToken::Get(); }},
      {"Generate", [] { UserAccessToken::Generate(); }},
      {"Has", [] { UserAccessToken::Has(); }},
      {"Remove", [] { UserAccessToken::Remove(); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    try {
      operation();
      ADD_FAILURE() << "no error";
    } catch (const Corvel::Data::PrefsFileError& e) {
      EXPECT_NE(std::string(e.what()).find("--cache-dir"), std::string::npos) << e.what();
    }
  }
}

TEST_F(UserAccessTokenTest, TokensAreVersion4UuidsWithoutDashes) {
  for (int i = 0; i < 200; ++i) {
    const std::string token = UserAccessToken::Generate();
    ASSERT_TRUE(IsTokenText(token)) << token;
    // A UUID is grouped 8-4-4-4-12, so without dashes the third group starts at index 12 and the
    // fourth at 16. The third begins with the version, 4; the fourth begins with the variant bits
    // 10, which leaves 8, 9, a or b. The ASSERT above guarantees the length before these indices
    // are used.
    EXPECT_EQ(token[12], '4') << token;
    EXPECT_NE(std::string("89ab").find(token[16]), std::string::npos) << token;
  }
}

TEST_F(UserAccessTokenTest, RemoveDeletesTheStoredEntryOnly) {
  const std::string token = UserAccessToken::Generate();
  UserAccessToken::Remove();
  EXPECT_FALSE(UserAccessToken::Has());
  EXPECT_EQ(UserAccessToken::Get(), token) << "the run keeps its token in memory";
  EXPECT_EQ(StoredToken(), "<absent>");
  // Nothing is stored or remembered by now, so this covers removing an entry that does not exist.
  UserAccessToken::Remove();
  EXPECT_FALSE(UserAccessToken::Has());
}

TEST_F(UserAccessTokenTest, TheTokenNeverReachesTheLog) {
  const std::string token = UserAccessToken::Generate();
  UserAccessToken::Get();
  UserAccessToken::Remove();
  // A damaged file that still holds the token must not be quoted in the warning.
  StorageTest::WriteFile(PrefsPath(),
                         "{\"keys\":[\"UserLogin_AccessToken\"],\"values\":[\"" + token + "\"");
  Restart();
  EXPECT_FALSE(UserAccessToken::Has());
  // An empty log would let the search below pass without proving anything, so the warning has to
  // be there first.
  ASSERT_FALSE(logLines.empty());
  EXPECT_EQ(AllLogText().find(token), std::string::npos) << AllLogText();
}

}  // namespace
