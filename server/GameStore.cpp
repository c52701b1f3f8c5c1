// The game store's set-up and catalogue: the schema, the seeded cards and gacha series kept in
// memory, the clock and the test checkpoints. Accounts, draws and the market are in
// GameStoreUsers.cpp, GameStoreGacha.cpp and GameStoreMarket.cpp.
#include "server/GameStore.h"

#include <stdexcept>

#include "server/RecordJson.h"
#include "server/Refusal.h"
#include "server/StoreText.h"
#include "server/Timestamp.h"
#include "server/StoreSchema.h"

namespace Corvel::Server {

GameStore::GameStore(Settings settings)
    : settings_(std::move(settings)), pool_(settings_.database) {
  // Fills in the system clock when none was given, so Now can call it without a check.
  if (!settings_.now) settings_.now = [] { return std::chrono::system_clock::now(); };
  // A seed other than zero makes the random sequence repeatable; zero asks for a fresh one, put
  // together from two random_device values, one shifted into the upper half.
  random_.seed(settings_.randomSeed != 0
                   ? settings_.randomSeed
                   : (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                         std::random_device{}());
  pool_.Transact([](Database& db) { StoreSchema::Apply(db); });
}

std::string GameStore::Now() const {
  return FormatTimestamp(settings_.now());
}

// Only a first look, taken without a lock: two processes may both get true. SeedIn counts again
// under the lock and decides.
bool GameStore::NeedsSeed() {
  auto db = pool_.Acquire();
  auto count = db->Prepare("SELECT COUNT(*) FROM cards");
  count.Step();
  return count.Int(0) == 0;
}

void GameStore::Seed(const std::vector<CardRecord>& cards, const std::vector<GachaSeries>& series) {
  // Cards, series and links are written in one transaction, so a failure halfway leaves the
  // catalogue empty and the next start seeds again.
  pool_.Transact([&](Database& db) { SeedIn(db, cards, series); });
}

void GameStore::SeedIn(Database& db, const std::vector<CardRecord>& cards,
                       const std::vector<GachaSeries>& series) {
  // Processes that start together on one database seed it once: the later ones find the
  // catalogue made while they waited for the lock.
  StoreSchema::Lock(db);
  {
    auto count = db.Prepare("SELECT COUNT(*) FROM cards");
    if (count.Step() && count.Int(0) > 0) return;
  }
  for (const auto& card : cards) {
    // Declared inside the loop so that each borrow ends before the same SQL text is prepared
    // again; only one may be alive at a time.
    auto insert = db.Prepare(
        "INSERT INTO cards(id, display_name, hiragana_ruby, asset_bundle_path, back_image_path, "
        "description, uniform_number, is_valid, rarity, birthday, height, weight, birthplace, "
        "high_school, university, position, created_at, updated_at) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)");
    insert.Bind(1, card.id).Bind(2, card.displayName).Bind(3, card.hiraganaRuby);
    insert.Bind(4, card.assetBundlePath).Bind(5, card.backImagePath).Bind(6, card.description);
    insert.Bind(7, card.uniformNumber).Bind(8, card.isValid).Bind(9, card.rarity);
    insert.Bind(10, card.birthday).Bind(11, card.height).Bind(12, card.weight);
    insert.Bind(13, card.birthplace).Bind(14, card.highSchool).Bind(15, card.university);
    insert.Bind(16, card.position).Bind(17, card.createdAt).Bind(18, card.updatedAt);
    insert.Run();
  }
  for (const auto& entry : series) {
    auto insert = db.Prepare(
        "INSERT INTO series(id, rate1, rate2, rate3, rate4, coin_per_card, counts, "
        "first_draw_only) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    insert.Bind(1, entry.id).Bind(2, entry.rates[0]).Bind(3, entry.rates[1]);
    insert.Bind(4, entry.rates[2]).Bind(5, entry.rates[3]).Bind(6, entry.coinPerCard);
    insert.Bind(7, StoreText::JoinCounts(entry.counts)).Bind(8, entry.firstDrawOnly ? 1 : 0);
    insert.Run();
    for (const auto& card : cards) {
      // A series gives only the rarities it has a rate for.
      double rate =
          std::strtod(entry.rates[static_cast<std::size_t>(card.rarity)].c_str(), nullptr);
      // A rate of "0", or a text that is no number, parses as 0 and leaves the card out of this
      // series. The rarity is used as an index above, so seeded cards must have one from 0 to 3.
      if (rate <= 0) continue;
      auto link = db.Prepare("INSERT INTO series_cards(series_id, card_id) VALUES(?1, ?2)");
      link.Bind(1, entry.id).Bind(2, card.id).Run();
    }
  }
}

// Rebuilds the whole in-memory catalogue. CardById, CardList and GachaInfo read it without a lock,
// and references from CardById point into cards_, so this must not run while requests are being
// answered.
void GameStore::LoadCatalogue() {
  auto db = pool_.Acquire();
  cards_.clear();
  cardIndex_.clear();
  cardJson_.clear();
  series_.clear();
  {
    auto rows = db->Prepare(
        "SELECT id, display_name, hiragana_ruby, asset_bundle_path, back_image_path, description, "
        "uniform_number, is_valid, rarity, birthday, height, weight, birthplace, high_school, "
        "university, position, created_at, updated_at FROM cards ORDER BY id");
    while (rows.Step()) {
      CardRecord card;
      // Columns are read by position, counted from 0 while Bind counts from 1; a change to the
      // SELECT list must be made here as well.
      card.id = rows.Text(0);
      card.displayName = rows.Text(1);
      card.hiraganaRuby = rows.Text(2);
      card.assetBundlePath = rows.Text(3);
      card.backImagePath = rows.Text(4);
      card.description = rows.Text(5);
      card.uniformNumber = static_cast<int>(rows.Int(6));
      card.isValid = static_cast<int>(rows.Int(7));
      // The mask keeps the value within the four entries of cardsByRarity, whatever the row holds:
      // 3 stays 3, and 5 would become 1.
      card.rarity = static_cast<int>(rows.Int(8)) & 3;
      card.birthday = rows.Text(9);
      card.height = rows.Text(10);
      card.weight = rows.Text(11);
      card.birthplace = rows.Text(12);
      card.highSchool = rows.Text(13);
      card.university = rows.Text(14);
      card.position = rows.Text(15);
      card.createdAt = rows.Text(16);
      card.updatedAt = rows.Text(17);
      // Taken before the push, so the size is the position this card is about to get: the third
      // card gets 2. cardJson_ is filled in the same order and shares these positions. The move
      // into cards_ comes last because it empties the local card.
      cardIndex_.emplace(card.id, cards_.size());
      cardJson_.push_back(RecordJson::Card(card));
      cards_.push_back(std::move(card));
    }
  }
  auto rows = db->Prepare(
      "SELECT id, rate1, rate2, rate3, rate4, coin_per_card, counts, first_draw_only FROM series");
  while (rows.Step()) {
    SeriesEntry entry;
    entry.series.id = rows.Text(0);
    for (int i = 0; i < 4; ++i) entry.series.rates[static_cast<std::size_t>(i)] = rows.Text(1 + i);
    entry.series.coinPerCard = static_cast<int>(rows.Int(5));
    entry.series.counts = StoreText::SplitCounts(rows.Text(6));
    entry.series.firstDrawOnly = rows.Int(7) != 0;
    series_.emplace(entry.series.id, std::move(entry));
  }
  // Runs after all cards are loaded, since the links are turned into positions in cards_, which
  // must not change afterwards.
  for (auto& [id, entry] : series_) {
    auto links =
        db->Prepare("SELECT card_id FROM series_cards WHERE series_id = ?1 ORDER BY card_id");
    links.Bind(1, id);
    while (links.Step()) {
      auto found = cardIndex_.find(links.Text(0));
      // A link to a card that was not loaded is passed over instead of failing the start.
      if (found == cardIndex_.end()) continue;
      const auto& card = cards_[found->second];
      // cardsByRarity holds positions in cards_, while entry.cards holds full copies that
      // GachaInfo can hand on as they are.
      entry.cardsByRarity[static_cast<std::size_t>(card.rarity)].push_back(found->second);
      entry.cards.push_back(card);
    }
  }
}

const CardRecord& GameStore::CardById(const std::string& id) const {
  auto found = cardIndex_.find(id);
  // A missing card here means inconsistent data rather than a bad request, hence a runtime_error
  // and not a Refusal.
  if (found == cardIndex_.end())
    throw std::runtime_error("a holding refers to a card that is not in the catalogue");
  return cards_[found->second];
}

nlohmann::json GameStore::CardList() const {
  auto list = nlohmann::json::array();
  for (const auto& card : cards_) list.push_back(RecordJson::Card(card));
  return list;
}

nlohmann::json GameStore::GachaInfo(std::string_view seriesId) const {
  // Looking up a string_view without making a string needs a map with a transparent comparator.
  auto found = series_.find(seriesId);
  if (found == series_.end()) throw Refusal(404, "No such gacha series.");
  return RecordJson::GachaInfo(found->second.series, found->second.cards);
}

// Calls the hook from the settings at a named step; without a hook it does nothing.
void GameStore::Checkpoint(std::string_view step) {
  if (settings_.checkpoint) settings_.checkpoint(step);
}

std::string GameStore::SharedKey(const std::string& name,
                                 const std::function<std::string()>& make) {
  // Processes sharing the database end up with one value per name. If two insert the same name
  // together and the loser gets a Conflict, Transact runs this again and the SELECT finds the
  // winner's value. So make may run more than once, and its result may be thrown away.
  return pool_.Transact([&](Database& db) {
    {
      auto row = db.Prepare("SELECT value FROM server_keys WHERE name = ?1");
      row.Bind(1, name);
      if (row.Step()) return row.Text(0);
    }
    std::string value = make();
    auto insert = db.Prepare("INSERT INTO server_keys(name, value) VALUES(?1, ?2)");
    insert.Bind(1, name).Bind(2, value).Run();
    return value;
  });
}

void GameStore::RunSql(const std::string& sql) {
  // The text runs inside a transaction that Transact begins and commits, so it must not contain
  // its own BEGIN or COMMIT.
  pool_.Transact([&](Database& db) { db.Execute(sql.c_str()); });
}

std::int64_t GameStore::TotalCoins() {
  auto db = pool_.Acquire();
  // SUM over no rows is NULL; COALESCE turns that into 0 for a store without users.
  auto sum = db->Prepare("SELECT COALESCE(SUM(coin), 0) FROM users");
  sum.Step();
  return sum.Int(0);
}

}  // namespace Corvel::Server
