/*
 * Tests the two session providers, which store SessionEntity objects as JSON text in JsonPrefs
 * under the prefixes PSession_ and TSession_. An entity is changed in memory, handed to SetSession
 * and fetched again with LoadSession, often with a Restart between to prove that it was saved.
 * Expiry is judged against the local clock, which the fixture fixes and the tests move forward by
 * hand.
 */
#include <gtest/gtest.h>

#include "StorageTestSupport.h"
#include "client/storage/JsonPrefs.h"
#include "client/storage/PersistenceSession.h"
#include "client/storage/TemporarySession.h"

namespace {

using Corvel::Data::JsonPrefs;
using Platform::LocalDateTime;
using namespace Quivo::Core::Session;

// Counted in microseconds, the unit of utcMicros. The LL is needed because 3,600,000,000 exceeds a
// 32-bit int.
constexpr std::int64_t Hour = 3600LL * 1000000;

class SessionStoreTest : public StorageTest::CacheDirTest {
 protected:
  void SetUp() override {
    CacheDirTest::SetUp();
    // A fixed start at 09:00 with offset +09:00 makes expiry sums and stored date texts exact.
    Platform::LocalClock::Set(LocalDateTime::FromLocal(2026, 12, 23, 9, 0, 0, 0, 540));
  }
  PersistenceSession persistence;
  TemporarySession temporary;
};

TEST_F(SessionStoreTest, TemporaryEntryExpiresAfter72HoursAlsoAcrossARestart) {
  SessionEntity entity("cart", {"a", "b"});
  // The final true saves at once, which is why the entry outlives the Restart below with no
  // separate Save. The call also writes the expiry into the entity passed in.
  temporary.SetSession("cart", entity, true);
  ASSERT_TRUE(entity.ExpireTime());
  EXPECT_EQ(entity.ExpireTime()->utcMicros - Platform::LocalClock::Now().utcMicros, 72 * Hour);

  auto loaded = temporary.LoadSession("cart", false);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Values(), (std::vector<std::string>{"a", "b"}));

  Restart();
  // 71 hours lie inside the 72-hour life; the further 2 make 73 and pass its end.
  AdvanceClock(71 * Hour);
  EXPECT_TRUE(temporary.LoadSession("cart", false));
  AdvanceClock(2 * Hour);
  EXPECT_FALSE(temporary.LoadSession("cart", false)) << "the expiry survived the restart";
  // With true, LoadSession also returns expired or deleted entries, and an expired one reports
  // itself as deleted.
  auto expired = temporary.LoadSession("cart", true);
  ASSERT_TRUE(expired);
  EXPECT_TRUE(expired->IsDelete());
  EXPECT_TRUE(temporary.HasSession("cart")) << "an expired entry stays stored";
}

TEST_F(SessionStoreTest, EveryMemberSurvivesARestart) {
  SessionEntity entity("k", {"x"});
  // Moves the clock so that the creation time of 09:00 differs from the deletion time of 10:00;
  // mixed-up members would otherwise go unnoticed.
  AdvanceClock(Hour);
  entity.Delete();
  entity.SetExpire(LocalDateTime::FromLocal(2027, 1, 1, 0, 0, 0, 0, 540));
  persistence.SetSession("k", entity, true);
  Restart();
  // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
  // prefix stops before the value of updatedAt; that and the deletion time are compared after
  // loading.
  EXPECT_EQ(JsonPrefs::GetString("PSession_k", "")
                .rfind(R"({"key":"k","values":["x"],"expireTime":"2027-01-01T00:00:00.000+09:00",)"
                       R"("createdAt":"2026-12-23T09:00:00.000+09:00","updatedAt":)",
                       0),
            0u)
      << "one member per field, in declared order";
  auto loaded = persistence.LoadSession("k", true);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Key(), "k");
  EXPECT_EQ(loaded->Values(), std::vector<std::string>{"x"});
  EXPECT_EQ(loaded->CreatedAt().utcMicros, entity.CreatedAt().utcMicros);
  EXPECT_EQ(loaded->UpdatedAt()->utcMicros, entity.UpdatedAt()->utcMicros);
  EXPECT_EQ(loaded->DeletedAt()->utcMicros, entity.DeletedAt()->utcMicros);
  EXPECT_EQ(loaded->ExpireTime()->ToIso8601(), "2027-01-01T00:00:00.000+09:00");
  EXPECT_FALSE(persistence.LoadSession("k", false)) << "still deleted after the restart";
}

TEST_F(SessionStoreTest, ForceDeletedEntryIsRemovedByTheNextLoad) {
  SessionEntity entity("gone", {"v"});
  entity.ForceDelete();
  persistence.SetSession("gone", entity, true);
  EXPECT_TRUE(persistence.HasSession("gone"));
  // Even with true a force-deleted entry is not returned. The load itself removes it and saves the
  // removal, as the check after Restart shows.
  EXPECT_FALSE(persistence.LoadSession("gone", true));
  EXPECT_FALSE(persistence.HasSession("gone"));
  Restart();
  EXPECT_FALSE(persistence.HasSession("gone")) << "the removal was saved";
}

TEST_F(SessionStoreTest, ProvidersKeepSeparateEntriesForTheSameKey) {
  SessionEntity kept("same", {"persistent"});
  SessionEntity timed("same", {"temporary"});
  persistence.SetSession("same", kept, false);
  temporary.SetSession("same", timed, true);
  // The differing prefixes keep the entries apart although both sessions use the key "same".
  EXPECT_TRUE(JsonPrefs::ContainsKey("PSession_same"));
  EXPECT_TRUE(JsonPrefs::ContainsKey("TSession_same"));
  EXPECT_EQ(persistence.LoadSession("same", false)->GetValueAt(0), "persistent");
  EXPECT_EQ(temporary.LoadSession("same", false)->GetValueAt(0), "temporary");
  // Only the temporary provider gives an entry an expiry of its own accord.
  EXPECT_FALSE(persistence.LoadSession("same", false)->IsExpireEnabled());
  persistence.IfExistsRemoveSession("same", true);
  EXPECT_FALSE(persistence.HasSession("same"));
  EXPECT_TRUE(temporary.HasSession("same"));
}

TEST_F(SessionStoreTest, DeleteThenRevertMakesTheEntryLoadableAgain) {
  SessionEntity entity("k", {"v"});
  entity.Delete();
  EXPECT_TRUE(entity.IsDelete());
  persistence.SetSession("k", entity, false);
  EXPECT_FALSE(persistence.LoadSession("k", false));
  entity.Revert();
  // The store holds JSON text and not the entity, so Revert has an effect there only once the
  // entity is set again.
  persistence.SetSession("k", entity, false);
  EXPECT_TRUE(persistence.LoadSession("k", false));
}

TEST_F(SessionStoreTest, ProviderSetExpireIsKeptBySave) {
  SessionEntity entity("k", {"v"});
  persistence.SetSession("k", entity, true);
  Platform::LocalDateTime soon = Platform::LocalClock::Now();
  soon.utcMicros += Hour;
  // Changes the stored entry without going through the entity. The expiry is 10:00 and the clock
  // later reaches 11:00, so the load after the restart finds it expired.
  persistence.SetExpire("k", soon);
  persistence.Save();
  Restart();
  AdvanceClock(2 * Hour);
  EXPECT_FALSE(persistence.LoadSession("k", false));
  // An unknown key is ignored: no error and no new entry.
  persistence.SetExpire("absent", soon);
  EXPECT_FALSE(persistence.HasSession("absent"));
}

TEST_F(SessionStoreTest, EntityValueOperations) {
  SessionEntity entity("k", {"a", "b", "a"});
  const auto created = *entity.UpdatedAt();
  // 1000 microseconds, enough to tell the new update time from the one set at construction.
  AdvanceClock(1000);
  entity.AddValues({"c"});
  EXPECT_EQ(entity.UpdatedAt()->utcMicros, created.utcMicros + 1000);
  // Removes the first match only: a, b, a, c becomes b, a, c. A value that is not found gives
  // false and changes nothing.
  EXPECT_TRUE(entity.RemoveValue("a"));
  EXPECT_EQ(entity.Values(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_FALSE(entity.RemoveValue("zzz"));
  entity.RemoveValueAt(1);
  EXPECT_EQ(entity.Values(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(entity.ValueOfCount(), 2u);
  // Two values remain, so index 2 is the first one past the end.
  EXPECT_THROW(entity.GetValueAt(2), std::out_of_range);
  EXPECT_THROW(entity.RemoveValueAt(2), std::out_of_range);
  entity.SetValues({"z"});
  EXPECT_EQ(entity.Values(), std::vector<std::string>{"z"});
}

TEST_F(SessionStoreTest, EntryWrittenWithoutDatesLoadsWithout) {
  // Date members may be absent and then stay unset. A date that is present but unreadable, such as
  // "tomorrow" below, throws and is not treated as missing.
  JsonPrefs::SetString("PSession_old", R"({"key":"old","values":["1"],"isForceDelete":false})");
  auto loaded = persistence.LoadSession("old", false);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Values(), std::vector<std::string>{"1"});
  EXPECT_FALSE(loaded->IsExpireEnabled());
  JsonPrefs::SetString("PSession_bad", R"({"key":"bad","values":[],"expireTime":"tomorrow"})");
  EXPECT_THROW(persistence.LoadSession("bad", true), std::invalid_argument);
}

}  // namespace
