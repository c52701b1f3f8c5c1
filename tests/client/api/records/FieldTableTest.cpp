// The field tables themselves: a key listed twice would make the second member unreachable
// (lookups stop at the first), which no decode of a good answer would reveal.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "client/api/records/ApiResponseBase.h"
#include "client/api/records/Card.h"
#include "client/api/records/GachaInfo.h"
#include "client/api/records/HoldingCard.h"
#include "client/api/records/Market.h"
#include "client/api/records/MarketByUser.h"
#include "client/api/records/MarketItem.h"
#include "client/api/records/MasterResponse.h"
#include "client/api/records/Timeline.h"
#include "client/api/records/User.h"

namespace Corvel::Scripts::Data {
namespace {

// Works for any record type with a static Fields() whose entries have a key and a store.
template <class R>
void ExpectUniqueKeys(std::size_t expectedCount) {
  std::set<std::string_view> keys;
  for (const auto& field : R::Fields()) {
    // insert reports false in second when the key is already in the set, which is how a repeated
    // key is found.
    EXPECT_TRUE(keys.insert(field.key).second) << "listed twice: " << field.key;
    EXPECT_NE(field.store, nullptr) << field.key;
  }
  // The set ignores repeats, so its size is the number of different keys. It catches an entry that
  // was dropped from a table.
  EXPECT_EQ(keys.size(), expectedCount);
}

// The numbers are written by hand and must be changed together with a table whenever a member is
// added or removed.
TEST(FieldTables, EveryKeyOnceAndEveryMemberListed) {
  ExpectUniqueKeys<Entity::Card>(18);
  ExpectUniqueKeys<Entity::User>(11);
  ExpectUniqueKeys<Entity::HoldingCard>(9);
  ExpectUniqueKeys<Entity::Market>(10);
  ExpectUniqueKeys<Entity::MarketByUser>(5);
  ExpectUniqueKeys<Entity::MarketItem>(6);
  ExpectUniqueKeys<Entity::Timeline>(4);
  ExpectUniqueKeys<Entity::GachaInfo>(5);
  ExpectUniqueKeys<Response::ApiResponseBase>(2);
  ExpectUniqueKeys<Response::MasterResponse>(1);
}

// Entries are picked by position, so reordering a table can break these checks even if every kind
// is still right.
TEST(FieldTables, KindsFollowTheMemberTypes) {
  const auto holding = Entity::HoldingCard::Fields();
  EXPECT_EQ(holding[0].kind, JsonFieldKind::Text);
  EXPECT_EQ(holding[7].kind, JsonFieldKind::Record);
  EXPECT_EQ(Entity::GachaInfo::Fields()[4].kind, JsonFieldKind::RecordList);
  EXPECT_EQ(Entity::Card::Fields()[8].kind, JsonFieldKind::Integer);
}

}  // namespace
}  // namespace Corvel::Scripts::Data
