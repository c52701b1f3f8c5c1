#include "server/GameStore.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>
#include <stdexcept>

#include "platform/text/Utf8.h"
#include "server/AccessToken.h"
#include "server/JsonListStream.h"
#include "server/ProfileText.h"
#include "server/RecordJson.h"
#include "server/Refusal.h"
#include "server/Timestamp.h"
#include "server/WriteTransaction.h"

namespace Corvel::Server {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  short_message TEXT NOT NULL DEFAULT '',
  google_auth_id TEXT UNIQUE,
  token_hash TEXT UNIQUE,
  coin INTEGER NOT NULL CHECK(coin >= 0),
  score INTEGER NOT NULL DEFAULT 0,
  last_bonus_day TEXT NOT NULL DEFAULT '',
  first_draw_made INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS cards(
  id TEXT PRIMARY KEY, display_name TEXT NOT NULL, hiragana_ruby TEXT NOT NULL,
  asset_bundle_path TEXT NOT NULL, back_image_path TEXT NOT NULL, description TEXT NOT NULL,
  uniform_number INTEGER NOT NULL, is_valid INTEGER NOT NULL, rarity INTEGER NOT NULL,
  birthday TEXT NOT NULL, height TEXT NOT NULL, weight TEXT NOT NULL, birthplace TEXT NOT NULL,
  high_school TEXT NOT NULL, university TEXT NOT NULL, position TEXT NOT NULL,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS series(
  id TEXT PRIMARY KEY, rate1 TEXT NOT NULL, rate2 TEXT NOT NULL, rate3 TEXT NOT NULL,
  rate4 TEXT NOT NULL, coin_per_card INTEGER NOT NULL, counts TEXT NOT NULL,
  first_draw_only INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS series_cards(
  series_id TEXT NOT NULL REFERENCES series(id), card_id TEXT NOT NULL REFERENCES cards(id),
  PRIMARY KEY(series_id, card_id));
CREATE TABLE IF NOT EXISTS holdings(
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  card_id TEXT NOT NULL REFERENCES cards(id),
  receipt_id TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS holdings_by_user ON holdings(user_id);
CREATE TABLE IF NOT EXISTS markets(
  id INTEGER PRIMARY KEY,
  disposal_user_id INTEGER NOT NULL REFERENCES users(id),
  holding_id INTEGER NOT NULL REFERENCES holdings(id),
  price INTEGER NOT NULL CHECK(price BETWEEN 1 AND 9999),
  purchase_user_id INTEGER REFERENCES users(id),
  is_sold INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS markets_one_unsold_per_holding ON markets(holding_id) WHERE is_sold = 0;
CREATE INDEX IF NOT EXISTS markets_unsold ON markets(is_sold, id);
CREATE INDEX IF NOT EXISTS markets_by_seller ON markets(disposal_user_id, is_sold);
CREATE TABLE IF NOT EXISTS free_draws(
  user_id INTEGER NOT NULL REFERENCES users(id),
  series_id TEXT NOT NULL,
  day TEXT NOT NULL,
  draws INTEGER NOT NULL,
  PRIMARY KEY(user_id, series_id));
CREATE TABLE IF NOT EXISTS timeline(
  id INTEGER PRIMARY KEY, message TEXT NOT NULL, user_name TEXT NOT NULL,
  thumbnail_url TEXT NOT NULL, card_id TEXT NOT NULL, created_at TEXT NOT NULL);
)sql";

constexpr const char* kUserColumns =
    "id, name, short_message, COALESCE(google_auth_id, ''), coin, score, created_at, updated_at";

UserRow ReadUser(const Statement& row) {
  return UserRow{row.Int(0), row.Text(1), row.Text(2), row.Text(3),
                 row.Int(4), row.Int(5),  row.Text(6), row.Text(7)};
}

// Strict decimal: digits only (an optional leading '-' when allowed), no spaces, no overflow.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
  std::int64_t value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> ParseId(std::string_view text) {
  auto value = ParseInteger(text);
  if (!value || *value <= 0) return std::nullopt;
  return value;
}

std::string JoinCounts(const std::vector<int>& counts) {
  std::string text;
  for (int count : counts) {
    if (!text.empty()) text += ",";
    text += std::to_string(count);
  }
  return text;
}

std::vector<int> SplitCounts(const std::string& text) {
  std::vector<int> counts;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    if (auto value = ParseInteger(std::string_view(text).substr(start, comma - start))) {
      counts.push_back(static_cast<int>(*value));
    }
    start = comma + 1;
  }
  return counts;
}

void CheckIdentity(std::string_view identity) {
  if (identity.empty() || identity.size() > 254 || !Platform::Text::IsWellFormedUtf8(identity)) {
    throw Refusal(400, "Enter the Google account (1 to 254 characters).");
  }
  for (unsigned char c : identity) {
    if (c < 0x20 || c == 0x7F)
      throw Refusal(400, "The Google account may not contain control characters.");
  }
}

void CheckTokenForm(std::string_view token) {
  if (!AccessToken::IsWellFormed(token)) {
    throw Refusal(400, "access_token must be 32 lowercase hexadecimal digits.");
  }
}

}  // namespace

GameStore::GameStore(Settings settings)
    : settings_(std::move(settings)), pool_(settings_.databaseFile) {
  if (!settings_.now) settings_.now = [] { return std::chrono::system_clock::now(); };
  random_.seed(settings_.randomSeed != 0
                   ? settings_.randomSeed
                   : (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                         std::random_device{}());
  auto db = pool_.Acquire();
  db->Execute(kSchema);
}

std::string GameStore::Now() const {
  return FormatTimestamp(settings_.now());
}

bool GameStore::NeedsSeed() {
  auto db = pool_.Acquire();
  auto count = db->Prepare("SELECT COUNT(*) FROM cards");
  count.Step();
  return count.Int(0) == 0;
}

void GameStore::Seed(const std::vector<CardRecord>& cards, const std::vector<GachaSeries>& series) {
  auto db = pool_.Acquire();
  WriteTransaction transaction(*db);
  for (const auto& card : cards) {
    auto insert = db->Prepare(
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
    auto insert = db->Prepare(
        "INSERT INTO series(id, rate1, rate2, rate3, rate4, coin_per_card, counts, "
        "first_draw_only) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    insert.Bind(1, entry.id).Bind(2, entry.rates[0]).Bind(3, entry.rates[1]);
    insert.Bind(4, entry.rates[2]).Bind(5, entry.rates[3]).Bind(6, entry.coinPerCard);
    insert.Bind(7, JoinCounts(entry.counts)).Bind(8, entry.firstDrawOnly ? 1 : 0);
    insert.Run();
    for (const auto& card : cards) {
      // A series gives only the rarities it has a rate for.
      double rate =
          std::strtod(entry.rates[static_cast<std::size_t>(card.rarity)].c_str(), nullptr);
      if (rate <= 0) continue;
      auto link = db->Prepare("INSERT INTO series_cards(series_id, card_id) VALUES(?1, ?2)");
      link.Bind(1, entry.id).Bind(2, card.id).Run();
    }
  }
  transaction.Commit();
}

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
      card.id = rows.Text(0);
      card.displayName = rows.Text(1);
      card.hiraganaRuby = rows.Text(2);
      card.assetBundlePath = rows.Text(3);
      card.backImagePath = rows.Text(4);
      card.description = rows.Text(5);
      card.uniformNumber = static_cast<int>(rows.Int(6));
      card.isValid = static_cast<int>(rows.Int(7));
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
    entry.series.counts = SplitCounts(rows.Text(6));
    entry.series.firstDrawOnly = rows.Int(7) != 0;
    series_.emplace(entry.series.id, std::move(entry));
  }
  for (auto& [id, entry] : series_) {
    auto links =
        db->Prepare("SELECT card_id FROM series_cards WHERE series_id = ?1 ORDER BY card_id");
    links.Bind(1, id);
    while (links.Step()) {
      auto found = cardIndex_.find(links.Text(0));
      if (found == cardIndex_.end()) continue;
      const auto& card = cards_[found->second];
      entry.cardsByRarity[static_cast<std::size_t>(card.rarity)].push_back(found->second);
      entry.cards.push_back(card);
    }
  }
}

const CardRecord& GameStore::CardById(const std::string& id) const {
  auto found = cardIndex_.find(id);
  if (found == cardIndex_.end())
    throw std::runtime_error("a holding refers to a card that is not in the catalogue");
  return cards_[found->second];
}

std::optional<UserRow> GameStore::FindUserByTokenHash(Database& db, const std::string& hash) {
  auto row = db.Prepare(fmt::format("SELECT {} FROM users WHERE token_hash = ?1", kUserColumns));
  row.Bind(1, hash);
  if (!row.Step()) return std::nullopt;
  return ReadUser(row);
}

std::optional<UserRow> GameStore::FindUser(Database& db, std::int64_t id) {
  auto row = db.Prepare(fmt::format("SELECT {} FROM users WHERE id = ?1", kUserColumns));
  row.Bind(1, id);
  if (!row.Step()) return std::nullopt;
  return ReadUser(row);
}

UserRow GameStore::Authenticate(Database& db, std::string_view token) {
  if (AccessToken::IsWellFormed(token)) {
    if (auto user = FindUserByTokenHash(db, AccessToken::Hash(token))) return *user;
  }
  throw Refusal(401,
                "Not signed in: the access token is unknown or has been replaced. Sign in again.");
}

std::int64_t GameStore::CreateUser(Database& db, const char* namePrefix,
                                   const std::string& googleId) {
  std::string now = Now();
  auto insert = db.Prepare(
      "INSERT INTO users(name, google_auth_id, coin, created_at, updated_at) VALUES('', ?1, ?2, "
      "?3, ?3)");
  if (googleId.empty()) {
    insert.BindNull(1);
  } else {
    insert.Bind(1, googleId);
  }
  insert.Bind(2, kStartingCoins).Bind(3, now).Run();
  std::int64_t id = db.LastInsertId();
  auto name = db.Prepare("UPDATE users SET name = ?1 WHERE id = ?2");
  name.Bind(1, fmt::format("{}{}", namePrefix, id)).Bind(2, id).Run();
  return id;
}

void GameStore::BindToken(Database& db, std::int64_t userId, const std::string& hash) {
  // A token names one account: taking it for this account signs the other one out.
  auto release =
      db.Prepare("UPDATE users SET token_hash = NULL WHERE token_hash = ?1 AND id <> ?2");
  release.Bind(1, hash).Bind(2, userId).Run();
  auto bind = db.Prepare("UPDATE users SET token_hash = ?1 WHERE id = ?2");
  bind.Bind(1, hash).Bind(2, userId).Run();
}

std::int64_t GameStore::BindGuest(std::string_view token) {
  CheckTokenForm(token);
  std::string hash = AccessToken::Hash(token);
  auto db = pool_.Acquire();
  WriteTransaction transaction(*db);
  // Reloading the page must not make a second account for the same token.
  if (auto existing = FindUserByTokenHash(*db, hash)) return existing->id;
  std::int64_t id = CreateUser(*db, "ゲスト", "");
  BindToken(*db, id, hash);
  transaction.Commit();
  return id;
}

std::int64_t GameStore::SignInGoogle(std::string_view token, std::string_view identity) {
  CheckTokenForm(token);
  CheckIdentity(identity);
  std::string hash = AccessToken::Hash(token);
  auto db = pool_.Acquire();
  WriteTransaction transaction(*db);
  std::int64_t id = 0;
  auto found = db->Prepare("SELECT id FROM users WHERE google_auth_id = ?1");
  found.Bind(1, identity);
  if (found.Step()) {
    id = found.Int(0);
  } else {
    id = CreateUser(*db, "ユーザー", std::string(identity));
  }
  BindToken(*db, id, hash);
  transaction.Commit();
  return id;
}

std::int64_t GameStore::LinkGoogle(std::string_view token, std::string_view identity) {
  CheckTokenForm(token);
  CheckIdentity(identity);
  auto db = pool_.Acquire();
  WriteTransaction transaction(*db);
  UserRow user = Authenticate(*db, token);
  if (user.googleAuthId == identity) return user.id;
  if (!user.googleAuthId.empty()) {
    throw Refusal(409, "This account is linked to another Google account already.");
  }
  auto owner = db->Prepare("SELECT id FROM users WHERE google_auth_id = ?1");
  owner.Bind(1, identity);
  if (owner.Step()) {
    throw Refusal(
        409, "That Google account belongs to another player already; sign in with it instead.");
  }
  auto link = db->Prepare("UPDATE users SET google_auth_id = ?1, updated_at = ?2 WHERE id = ?3");
  link.Bind(1, identity).Bind(2, Now()).Bind(3, user.id).Run();
  transaction.Commit();
  return user.id;
}

bool GameStore::IsLogin(std::string_view token) {
  if (!AccessToken::IsWellFormed(token)) return false;
  auto db = pool_.Acquire();
  return FindUserByTokenHash(*db, AccessToken::Hash(token)).has_value();
}

nlohmann::json GameStore::OwnUser(std::string_view token) {
  auto db = pool_.Acquire();
  return RecordJson::User(Authenticate(*db, token), true);
}

nlohmann::json GameStore::OtherUser(std::string_view userId) {
  auto id = ParseId(userId);
  auto db = pool_.Acquire();
  std::optional<UserRow> user;
  if (id) user = FindUser(*db, *id);
  if (!user) throw Refusal(404, "No such user.");
  return RecordJson::User(*user, false);
}

void GameStore::ChangeProfileText(std::string_view token, std::string_view text, int limit,
                                  const char* column, const char* what) {
  ProfileText::Check(text, limit, what);
  auto db = pool_.Acquire();
  WriteTransaction transaction(*db);
  UserRow user = Authenticate(*db, token);
  auto update =
      db->Prepare(fmt::format("UPDATE users SET {} = ?1, updated_at = ?2 WHERE id = ?3", column));
  update.Bind(1, text).Bind(2, Now()).Bind(3, user.id).Run();
  transaction.Commit();
}

void GameStore::ChangeName(std::string_view token, std::string_view name) {
  ChangeProfileText(token, name, kNameLimit, "name", "name");
}

void GameStore::ChangeMessage(std::string_view token, std::string_view message) {
  ChangeProfileText(token, message, kMessageLimit, "short_message", "message");
}

namespace {

std::string DumpJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AppendItem(std::string& out, bool& first, const nlohmann::json& item) {
  if (!first) out.push_back(',');
  first = false;
  out += DumpJson(item);
}

}  // namespace

std::unique_ptr<ChunkSource> GameStore::HoldingsAnswer(std::string_view userId) {
  Checkpoint("holdings: listing");
  auto id = ParseId(userId);
  std::optional<UserRow> user;
  {
    auto db = pool_.Acquire();
    if (id) user = FindUser(*db, *id);
  }
  if (!user) throw Refusal(404, "No such user.");
  auto owner = RecordJson::User(*user, false);
  std::int64_t after = 0;
  auto page = [this, owner, userId = user->id, after](std::string& out, bool& first) mutable {
    auto db = pool_.Acquire();
    auto rows = db->Prepare(
        "SELECT id, user_id, card_id, receipt_id, created_at, updated_at FROM holdings "
        "WHERE user_id = ?1 AND id > ?2 ORDER BY id LIMIT ?3");
    rows.Bind(1, userId).Bind(2, after).Bind(3, kStreamPage);
    int count = 0;
    while (rows.Step()) {
      ++count;
      HoldingRow holding{rows.Int(0),  rows.Int(1),  rows.Text(2),
                         rows.Text(3), rows.Text(4), rows.Text(5)};
      after = holding.id;
      auto card = cardIndex_.find(holding.cardId);
      if (card == cardIndex_.end())
        throw std::runtime_error("a holding refers to a card that is not in the catalogue");
      AppendItem(out, first, RecordJson::Holding(holding, owner, cardJson_[card->second]));
    }
    return count == kStreamPage;
  };
  return std::make_unique<JsonListStream>(std::move(page));
}

std::unique_ptr<ChunkSource> GameStore::MarketsByUserAnswer(std::string_view userId) {
  auto id = ParseId(userId);
  {
    auto db = pool_.Acquire();
    if (!id || !FindUser(*db, *id)) throw Refusal(404, "No such user.");
  }
  std::int64_t before = std::numeric_limits<std::int64_t>::max();
  auto page = [this, userId = *id, before](std::string& out, bool& first) mutable {
    auto db = pool_.Acquire();
    auto rows = db->Prepare(
        "SELECT m.id, m.holding_id, m.price, h.card_id, m.created_at FROM markets m "
        "JOIN holdings h ON h.id = m.holding_id WHERE m.disposal_user_id = ?1 AND m.is_sold = 0 "
        "AND m.id < ?2 ORDER BY m.id DESC LIMIT ?3");
    rows.Bind(1, userId).Bind(2, before).Bind(3, kStreamPage);
    int count = 0;
    while (rows.Step()) {
      ++count;
      before = rows.Int(0);
      AppendItem(out, first,
                 {{"market_id", std::to_string(rows.Int(0))},
                  {"holding_card_id", std::to_string(rows.Int(1))},
                  {"price", rows.Int(2)},
                  {"card_id", rows.Text(3)},
                  {"created_at", rows.Text(4)}});
    }
    return count == kStreamPage;
  };
  return std::make_unique<JsonListStream>(std::move(page));
}

bool GameStore::LoginBonus(std::string_view token) {
  auto now = settings_.now();
  std::string day = LocalDay(now);
  auto db = pool_.Acquire();
  WriteTransaction transaction(*db);
  UserRow user = Authenticate(*db, token);
  auto grant = db->Prepare(
      "UPDATE users SET coin = coin + ?1, last_bonus_day = ?2, updated_at = ?3 "
      "WHERE id = ?4 AND last_bonus_day <> ?2");
  grant.Bind(1, kLoginBonusCoins).Bind(2, day).Bind(3, FormatTimestamp(now)).Bind(4, user.id).Run();
  bool granted = db->Changes() == 1;
  transaction.Commit();
  return granted;
}

nlohmann::json GameStore::CardList() const {
  auto list = nlohmann::json::array();
  for (const auto& card : cards_) list.push_back(RecordJson::Card(card));
  return list;
}

nlohmann::json GameStore::GachaInfo(std::string_view seriesId) const {
  auto found = series_.find(seriesId);
  if (found == series_.end()) throw Refusal(404, "No such gacha series.");
  return RecordJson::GachaInfo(found->second.series, found->second.cards);
}

std::size_t GameStore::PickCard(const SeriesEntry& entry) {
  std::array<double, 4> weights{};
  double total = 0;
  for (std::size_t rarity = 0; rarity < 4; ++rarity) {
    if (entry.cardsByRarity[rarity].empty()) continue;
    weights[rarity] = std::max(0.0, std::strtod(entry.series.rates[rarity].c_str(), nullptr));
    total += weights[rarity];
  }
  std::lock_guard lock(randomMutex_);
  std::size_t rarity = 0;
  if (total <= 0) {
    // No rate for any rarity the series holds: every card of the series is equally likely.
    std::vector<std::size_t> all;
    for (const auto& group : entry.cardsByRarity) all.insert(all.end(), group.begin(), group.end());
    return all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(random_)];
  }
  double roll = std::uniform_real_distribution<double>(0.0, total)(random_);
  for (rarity = 0; rarity < 3; ++rarity) {
    if (weights[rarity] > 0 && roll < weights[rarity]) break;
    roll -= weights[rarity];
  }
  while (entry.cardsByRarity[rarity].empty()) rarity = (rarity + 3) % 4;  // rounding at the top end
  const auto& group = entry.cardsByRarity[rarity];
  return group[std::uniform_int_distribution<std::size_t>(0, group.size() - 1)(random_)];
}

nlohmann::json GameStore::Draw(std::string_view token, std::string_view seriesId,
                               std::string_view countText) {
  auto found = series_.find(seriesId);
  if (found == series_.end()) throw Refusal(404, "No such gacha series.");
  const SeriesEntry& entry = found->second;
  auto count = ParseInteger(countText);
  bool allowed = false;
  for (int c : entry.series.counts) allowed = allowed || (count && *count == c);
  if (!allowed) {
    throw Refusal(400, fmt::format("count must be one of {} for the series \"{}\".",
                                   JoinCounts(entry.series.counts), entry.series.id));
  }
  if (entry.cards.empty()) throw Refusal(409, "This series has no cards.");

  auto now = Now();
  auto db = pool_.Acquire();
  WriteTransaction transaction(*db);
  UserRow user = Authenticate(*db, token);
  if (entry.series.firstDrawOnly) {
    auto state = db->Prepare(
        "SELECT first_draw_made, EXISTS(SELECT 1 FROM holdings WHERE user_id = ?1) FROM users "
        "WHERE id = ?1");
    state.Bind(1, user.id);
    state.Step();
    if (state.Int(0) != 0 || state.Int(1) != 0) {
      throw Refusal(409, "The free first draw is only for an account without cards, once.");
    }
    auto mark = db->Prepare("UPDATE users SET first_draw_made = 1 WHERE id = ?1");
    mark.Bind(1, user.id).Run();
  }
  if (entry.series.coinPerCard == 0 && !entry.series.firstDrawOnly)
    CountFreeDraw(*db, user, seriesId);
  std::int64_t cost = static_cast<std::int64_t>(entry.series.coinPerCard) * *count;
  if (cost > 0) {
    auto pay = db->Prepare(
        "UPDATE users SET coin = coin - ?1, updated_at = ?2 WHERE id = ?3 AND coin >= ?1");
    pay.Bind(1, cost).Bind(2, now).Bind(3, user.id).Run();
    if (db->Changes() != 1) {
      throw Refusal(
          403, fmt::format("Not enough coins: this draw costs {}, you have {}.", cost, user.coin));
    }
  }
  std::vector<std::int64_t> holdingIds;
  for (std::int64_t i = 0; i < *count; ++i) {
    const CardRecord& card = cards_[PickCard(entry)];
    auto insert = db->Prepare(
        "INSERT INTO holdings(user_id, card_id, created_at, updated_at) VALUES(?1, ?2, ?3, ?3)");
    insert.Bind(1, user.id).Bind(2, card.id).Bind(3, now).Run();
    holdingIds.push_back(db->LastInsertId());
    if (card.rarity >= 2) {
      auto line = db->Prepare(
          "INSERT INTO timeline(message, user_name, thumbnail_url, card_id, created_at) "
          "VALUES(?1, ?2, ?3, ?4, ?5)");
      line.Bind(1, fmt::format("{}さんが「{}」(★{})を引き当てました！", user.name, card.displayName,
                               card.rarity + 1));
      line.Bind(2, user.name).Bind(3, settings_.imageBase + card.assetBundlePath);
      line.Bind(4, card.id).Bind(5, now).Run();
    }
  }
  auto list = nlohmann::json::array();
  for (auto id : holdingIds) list.push_back(HoldingJson(*db, id, true));
  Checkpoint("gacha draw: drawn");
  transaction.Commit();
  return list;
}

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

void GameStore::Checkpoint(std::string_view step) {
  if (settings_.checkpoint) settings_.checkpoint(step);
}

nlohmann::json GameStore::HoldingJson(Database& db, std::int64_t holdingId, bool ownerWithGoogle) {
  auto row = db.Prepare(
      "SELECT id, user_id, card_id, receipt_id, created_at, updated_at FROM holdings WHERE id = "
      "?1");
  row.Bind(1, holdingId);
  if (!row.Step()) throw Refusal(404, "No such holding.");
  HoldingRow holding{row.Int(0), row.Int(1), row.Text(2), row.Text(3), row.Text(4), row.Text(5)};
  auto owner = FindUser(db, holding.userId);
  if (!owner) throw std::runtime_error("a holding belongs to no user");
  return RecordJson::Holding(holding, RecordJson::User(*owner, ownerWithGoogle),
                             RecordJson::Card(CardById(holding.cardId)));
}

nlohmann::json GameStore::Timeline() {
  auto db = pool_.Acquire();
  auto rows = db->Prepare(
      "SELECT message, user_name, thumbnail_url, card_id FROM timeline ORDER BY id DESC LIMIT ?1");
  rows.Bind(1, kTimelineLines);
  auto list = nlohmann::json::array();
  while (rows.Step()) {
    list.push_back({{"message", rows.Text(0)},
                    {"user_name", rows.Text(1)},
                    {"thumbnail_url", rows.Text(2)},
                    {"card_id", rows.Text(3)}});
  }
  return list;
}

nlohmann::json GameStore::Markets(std::string_view pageText) {
  auto page = ParseInteger(pageText);
  if (!page || *page < 1 || *page > 1000000)
    throw Refusal(400, "page must be a whole number from 1.");
  auto db = pool_.Acquire();
  auto rows = db->Prepare(
      "SELECT m.id, m.disposal_user_id, u.name, u.short_message, h.card_id, m.price "
      "FROM markets m JOIN users u ON u.id = m.disposal_user_id JOIN holdings h ON h.id = "
      "m.holding_id "
      "WHERE m.is_sold = 0 ORDER BY m.id DESC LIMIT ?1 OFFSET ?2");
  rows.Bind(1, kMarketPageSize).Bind(2, (*page - 1) * kMarketPageSize);
  auto list = nlohmann::json::array();
  while (rows.Step()) {
    list.push_back({{"market_id", std::to_string(rows.Int(0))},
                    {"user_id", std::to_string(rows.Int(1))},
                    {"user_name", rows.Text(2)},
                    {"short_message", rows.Text(3)},
                    {"card_id", rows.Text(4)},
                    {"price", rows.Int(5)}});
  }
  return list;
}

nlohmann::json GameStore::CreateMarket(std::string_view token, std::string_view holdingIdText,
                                       std::string_view priceText) {
  auto price = ParseInteger(priceText);
  if (!price || *price < 1 || *price > 9999) {
    throw Refusal(400, "price must be a whole number of coins from 1 to 9999.");
  }
  auto holdingId = ParseId(holdingIdText);
  auto now = Now();
  auto db = pool_.Acquire();
  WriteTransaction transaction(*db);
  UserRow user = Authenticate(*db, token);
  if (!holdingId) throw Refusal(404, "No such holding.");
  auto holding = db->Prepare("SELECT user_id FROM holdings WHERE id = ?1");
  holding.Bind(1, *holdingId);
  if (!holding.Step()) throw Refusal(404, "No such holding.");
  if (holding.Int(0) != user.id) throw Refusal(403, "You can list only cards you hold.");
  auto listed = db->Prepare("SELECT 1 FROM markets WHERE holding_id = ?1 AND is_sold = 0");
  listed.Bind(1, *holdingId);
  if (listed.Step()) throw Refusal(409, "This card is on the market already.");
  auto insert = db->Prepare(
      "INSERT INTO markets(disposal_user_id, holding_id, price, created_at, updated_at) "
      "VALUES(?1, ?2, ?3, ?4, ?4)");
  insert.Bind(1, user.id).Bind(2, *holdingId).Bind(3, *price).Bind(4, now).Run();
  std::int64_t marketId = db->LastInsertId();
  auto seller = RecordJson::User(user, false);
  nlohmann::json market{{"id", std::to_string(marketId)},
                        {"disposal_user_id", std::to_string(user.id)},
                        {"disposal_user", seller},
                        {"purchase_user_id", ""},
                        {"disposal_distribution_card_id", std::to_string(*holdingId)},
                        {"disposalHoldingCard", HoldingJson(*db, *holdingId, false)},
                        {"price", *price},
                        {"is_sold", 0},
                        {"created_at", now},
                        {"updated_at", now}};
  transaction.Commit();
  return market;
}

bool GameStore::DeleteMarket(std::string_view token, std::string_view marketIdText) {
  auto marketId = ParseId(marketIdText);
  auto db = pool_.Acquire();
  WriteTransaction transaction(*db);
  UserRow user = Authenticate(*db, token);
  if (!marketId) throw Refusal(404, "No such listing.");
  auto listing = db->Prepare("SELECT disposal_user_id, is_sold FROM markets WHERE id = ?1");
  listing.Bind(1, *marketId);
  if (!listing.Step()) throw Refusal(404, "No such listing.");
  if (listing.Int(0) != user.id) throw Refusal(403, "You can withdraw only your own listings.");
  if (listing.Int(1) != 0) throw Refusal(409, "This listing has been sold already.");
  auto remove = db->Prepare("DELETE FROM markets WHERE id = ?1 AND is_sold = 0");
  remove.Bind(1, *marketId).Run();
  transaction.Commit();
  return true;
}

nlohmann::json GameStore::BuyMarket(std::string_view token, std::string_view marketIdText) {
  auto marketId = ParseId(marketIdText);
  auto now = Now();
  auto db = pool_.Acquire();
  WriteTransaction transaction(*db);
  UserRow buyer = Authenticate(*db, token);
  if (!marketId) throw Refusal(404, "No such listing.");
  auto listing =
      db->Prepare("SELECT disposal_user_id, holding_id, price, is_sold FROM markets WHERE id = ?1");
  listing.Bind(1, *marketId);
  if (!listing.Step()) throw Refusal(404, "No such listing.");
  std::int64_t sellerId = listing.Int(0);
  std::int64_t holdingId = listing.Int(1);
  std::int64_t price = listing.Int(2);
  if (listing.Int(3) != 0) throw Refusal(409, "This listing has been sold already.");
  if (sellerId == buyer.id)
    throw Refusal(403, "You cannot buy your own listing; withdraw it instead.");
  auto pay = db->Prepare(
      "UPDATE users SET coin = coin - ?1, updated_at = ?2 WHERE id = ?3 AND coin >= ?1");
  pay.Bind(1, price).Bind(2, now).Bind(3, buyer.id).Run();
  if (db->Changes() != 1) {
    throw Refusal(
        403, fmt::format("Not enough coins: the price is {}, you have {}.", price, buyer.coin));
  }
  auto earn = db->Prepare("UPDATE users SET coin = coin + ?1, updated_at = ?2 WHERE id = ?3");
  earn.Bind(1, price).Bind(2, now).Bind(3, sellerId).Run();
  Checkpoint("market buy: paid");
  auto move = db->Prepare(
      "UPDATE holdings SET user_id = ?1, updated_at = ?2 WHERE id = ?3 AND user_id = ?4");
  move.Bind(1, buyer.id).Bind(2, now).Bind(3, holdingId).Bind(4, sellerId).Run();
  if (db->Changes() != 1)
    throw std::runtime_error("a listed holding no longer belongs to its seller");
  auto sold = db->Prepare(
      "UPDATE markets SET is_sold = 1, purchase_user_id = ?1, updated_at = ?2 WHERE id = ?3 AND "
      "is_sold = 0");
  sold.Bind(1, buyer.id).Bind(2, now).Bind(3, *marketId).Run();
  if (db->Changes() != 1) throw Refusal(409, "This listing has been sold already.");
  auto holding = HoldingJson(*db, holdingId, true);
  transaction.Commit();
  return holding;
}

std::int64_t GameStore::TotalCoins() {
  auto db = pool_.Acquire();
  auto sum = db->Prepare("SELECT COALESCE(SUM(coin), 0) FROM users");
  sum.Step();
  return sum.Int(0);
}

}  // namespace Corvel::Server
