// Gacha draws: picking cards by the series' rarity rates, paying for them, the free first draw,
// the daily free draws and paid draws made once per store transaction.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

#include "server/AccessToken.h"
#include "server/GameStore.h"
#include "server/RecordJson.h"
#include "server/Refusal.h"
#include "server/StoreText.h"
#include "server/Timestamp.h"

namespace Corvel::Server {

using StoreText::ParseInteger;

// Works in two steps: a weighted roll chooses a rarity, then a uniform pick chooses a card within
// it, returned as an index into cards_. A rarity without cards keeps weight 0, so its rate falls
// to the others in proportion, and the rates need not add up to 100. With rates 70, 20, 8 and 2
// and no card of rarity 3, total is 98; a roll of 85 passes rarity 0 (85 - 70 = 15) and stops at
// rarity 1, since 15 < 20. The series must hold at least one card.
std::size_t GameStore::PickCard(const SeriesEntry& entry) {
  std::array<double, 4> weights{};
  double total = 0;
  for (std::size_t rarity = 0; rarity < 4; ++rarity) {
    if (entry.cardsByRarity[rarity].empty()) continue;
    // Text that does not start with a number reads as 0, and a negative rate is raised to 0, so
    // neither can distort total.
    weights[rarity] = std::max(0.0, std::strtod(entry.series.rates[rarity].c_str(), nullptr));
    total += weights[rarity];
  }
  // random_ is one engine shared by all requests and is not thread-safe, so the lock is held until
  // the pick is returned. The weights above only read entry and need no lock.
  std::lock_guard lock(randomMutex_);
  std::size_t rarity = 0;
  if (total <= 0) {
    // No rate for any rarity the series holds: every card of the series is equally likely.
    std::vector<std::size_t> all;
    for (const auto& group : entry.cardsByRarity) all.insert(all.end(), group.begin(), group.end());
    return all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(random_)];
  }
  double roll = std::uniform_real_distribution<double>(0.0, total)(random_);
  // Only rarities 0 to 2 are tested; whatever is left of the roll belongs to rarity 3.
  for (rarity = 0; rarity < 3; ++rarity) {
    if (weights[rarity] > 0 && roll < weights[rarity]) break;
    roll -= weights[rarity];
  }
  while (entry.cardsByRarity[rarity].empty()) rarity = (rarity + 3) % 4;  // rounding at the top end
  const auto& group = entry.cardsByRarity[rarity];
  return group[std::uniform_int_distribution<std::size_t>(0, group.size() - 1)(random_)];
}

// Series and count are checked before the transaction opens, so a wrong one is refused without
// touching the database, even when the token is wrong too.
nlohmann::json GameStore::Draw(std::string_view token, std::string_view seriesId,
                               std::string_view countText, std::string_view transactionId) {
  auto found = series_.find(seriesId);
  if (found == series_.end()) throw Refusal(404, "No such gacha series.");
  const SeriesEntry& entry = found->second;
  auto count = ParseInteger(countText);
  bool allowed = false;
  for (int c : entry.series.counts) allowed = allowed || (count && *count == c);
  if (!allowed) {
    throw Refusal(400, fmt::format("count must be one of {} for the series \"{}\".",
                                   StoreText::JoinCounts(entry.series.counts), entry.series.id));
  }
  if (entry.cards.empty()) throw Refusal(409, "This series has no cards.");

  // Taken once outside the transaction, so every row of a draw carries the same time, also when
  // the transaction starts again.
  auto now = Now();
  return pool_.Transact([&](Database& db) {
    UserRow user = Authenticate(db, token, true);
    if (transactionId.empty()) return DrawIn(db, user, entry, *count, now);
    {
      // The account's row is locked, so a retry of the same purchase (on any process) waits
      // here for the first one and then finds its draw.
      auto earlier = db.Prepare("SELECT user_id, answer FROM paid_draws WHERE transaction_id = ?1");
      earlier.Bind(1, transactionId);
      if (earlier.Step()) {
        if (earlier.Int(0) != user.id)
          throw Refusal(409, "This purchase has been drawn for another account.");
        // The stored text is returned as it was then, even if some of those cards have since
        // changed hands. DrawIn is not reached, so a retry neither costs coins nor uses up a daily
        // draw.
        return nlohmann::json::parse(earlier.Text(1));
      }
    }
    auto list = DrawIn(db, user, entry, *count, now);
    // Another account's draw of the same id, made meanwhile, takes the key first: the
    // transaction then starts again and is refused above.
    auto remember = db.Prepare(
        "INSERT INTO paid_draws(transaction_id, user_id, answer, created_at) "
        "VALUES(?1, ?2, ?3, ?4)");
    // Written in the same transaction as the cards, so the cards and the record of the purchase
    // are stored together or not at all.
    remember.Bind(1, transactionId).Bind(2, user.id).Bind(3, list.dump()).Bind(4, now).Run();
    return list;
  });
}

// Must run inside the caller's write transaction with the account's row locked. The right to draw
// and the payment are settled before any card is made, and a throw at any step undoes them all.
nlohmann::json GameStore::DrawIn(Database& db, const UserRow& user, const SeriesEntry& entry,
                                 std::int64_t count, const std::string& now) {
  if (entry.series.firstDrawOnly) {
    {
      // Both conditions are needed: the flag still refuses an account that has sold all its cards,
      // and EXISTS refuses one that got cards in some other way.
      auto state = db.Prepare(
          "SELECT first_draw_made, EXISTS(SELECT 1 FROM holdings WHERE user_id = ?1) FROM users "
          "WHERE id = ?1");
      state.Bind(1, user.id);
      state.Step();
      if (state.Int(0) != 0 || state.Int(1) != 0) {
        throw Refusal(409, "The free first draw is only for an account without cards, once.");
      }
    }
    auto mark = db.Prepare("UPDATE users SET first_draw_made = 1 WHERE id = ?1");
    mark.Bind(1, user.id).Run();
  }
  if (entry.series.coinPerCard == 0 && !entry.series.firstDrawOnly)
    CountFreeDraw(db, user, entry.series.id);
  std::int64_t cost = static_cast<std::int64_t>(entry.series.coinPerCard) * count;
  if (cost > 0) {
    // Check and payment are one statement, so the balance cannot go below zero. With 10 coins a
    // card and a count of 10 the cost is 100; an account with 90 matches no row, and Changes()
    // tells that it did not pay.
    auto pay = db.Prepare(
        "UPDATE users SET coin = coin - ?1, updated_at = ?2 WHERE id = ?3 AND coin >= ?1");
    pay.Bind(1, cost).Bind(2, now).Bind(3, user.id).Run();
    if (db.Changes() != 1) {
      throw Refusal(
          403, fmt::format("Not enough coins: this draw costs {}, you have {}.", cost, user.coin));
    }
  }
  std::vector<std::int64_t> holdingIds;
  for (std::int64_t i = 0; i < count; ++i) {
    // Each pick is independent, so one draw can give the same card twice, as two separate
    // holdings.
    const CardRecord& card = cards_[PickCard(entry)];
    {
      auto insert = db.Prepare(
          "INSERT INTO holdings(user_id, card_id, created_at, updated_at) VALUES(?1, ?2, ?3, ?3) "
          "RETURNING id");
      insert.Bind(1, user.id).Bind(2, card.id).Bind(3, now);
      if (!insert.Step()) throw std::runtime_error("a new holding got no id");
      holdingIds.push_back(insert.Int(0));
    }
    // Rarity counts from 0 and the stars shown from 1: rarity 2 is announced as ★3, while rarities
    // 0 and 1 leave no timeline line.
    if (card.rarity >= 2) {
      auto line = db.Prepare(
          "INSERT INTO timeline(message, user_name, thumbnail_url, card_id, created_at) "
          "VALUES(?1, ?2, ?3, ?4, ?5)");
      line.Bind(1, fmt::format("{}さんが「{}」(★{})を引き当てました！", user.name, card.displayName,
                               card.rarity + 1));
      // The whole address is stored, so a later SetImageBase changes only new lines.
      line.Bind(2, user.name).Bind(3, settings_.imageBase + card.assetBundlePath);
      line.Bind(4, card.id).Bind(5, now).Run();
    }
  }
  auto list = nlohmann::json::array();
  for (auto id : holdingIds) list.push_back(HoldingJson(db, id, true));
  Checkpoint("gacha draw: drawn");
  return list;
}

// Counts calls of Draw, not cards. Each account and series has one row, holding only the last day
// drawn and its count. With a limit of 50, a row of 49 for today becomes 50 and the next draw is
// refused; on another day the old count reads as 0 and the row becomes 1. Reading and then writing
// is sound because the caller holds the account's lock.
void GameStore::CountFreeDraw(Database& db, const UserRow& user, std::string_view seriesId) {
  std::string day = LocalDay(settings_.now());
  auto used = db.Prepare("SELECT day, draws FROM free_draws WHERE user_id = ?1 AND series_id = ?2");
  used.Bind(1, user.id).Bind(2, seriesId);
  std::int64_t draws = used.Step() && used.Text(0) == day ? used.Int(1) : 0;
  if (draws >= settings_.freeDrawsPerDay) {
    throw Refusal(429, fmt::format("The series \"{}\" gives at most {} draws a day; try again "
                                   "tomorrow.",
                                   seriesId, settings_.freeDrawsPerDay));
  }
  auto count = db.Prepare(
      "INSERT INTO free_draws(user_id, series_id, day, draws) VALUES(?1, ?2, ?3, ?4) "
      "ON CONFLICT(user_id, series_id) DO UPDATE SET day = excluded.day, draws = excluded.draws");
  count.Bind(1, user.id).Bind(2, seriesId).Bind(3, day).Bind(4, draws + 1).Run();
}

}  // namespace Corvel::Server
