#pragma once
// The game's state and rules on SQLite or PostgreSQL: accounts and their current token, coins,
// the login bonus, gacha draws, the timeline and the market. Every operation that acts for a user
// takes the access token as sent and refuses (Refusal 401) unless it is the account's current
// one. Operations that read, check and then write run in one write transaction that first locks
// the acting account's row (and the listing a buy or withdrawal names), so concurrent requests,
// in this process or in another one on the same database, cannot both spend the same coins or
// buy the same listing; a Refusal rolls the transaction back. Nothing a request needs is kept in
// this process only, so any number of server processes may share one PostgreSQL database.
//
// The card catalogue and the series never change once seeded; they are read into memory at
// construction and served from there. Every SQL statement is prepared with bound values.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/CardRecord.h"
#include "server/ChunkSource.h"
#include "server/DatabasePool.h"
#include "server/GachaSeries.h"
#include "server/HoldingRow.h"
#include "server/UserRow.h"

namespace Corvel::Server {

class GameStore {
 public:
  static constexpr int kStartingCoins = 300;
  static constexpr int kLoginBonusCoins = 10;
  static constexpr int kMarketPageSize = 20;
  static constexpr int kTimelineLines = 20;
  static constexpr int kNameLimit = 20;
  static constexpr int kMessageLimit = 100;
  static constexpr int kStreamPage = 500;

  struct Settings {
    // An SQLite file path or a postgresql:// URL.
    std::string database;
    std::string imageBase;  // "https://host:port/", prefix of timeline thumbnails
    std::uint64_t randomSeed = 0;
    std::function<std::chrono::system_clock::time_point()> now;
    // Draws a day per account from a series that costs no coins and is not the one-time first
    // draw (the "rare" series, paid at the app stores): a second guard beside the receipts.
    int freeDrawsPerDay = 50;
    // For tests: called at named steps inside transactions; an exception thrown there fails the
    // operation halfway, which must leave no partial change. Also called before a holdings list
    // is read ("holdings: listing").
    std::function<void(std::string_view step)> checkpoint;
  };

  explicit GameStore(Settings settings);

  // First start: true when no catalogue has been stored yet.
  bool NeedsSeed();
  void Seed(const std::vector<CardRecord>& cards, const std::vector<GachaSeries>& series);
  // Reads the catalogue and the series into memory; call after Seed on a first start.
  void LoadCatalogue();
  const std::vector<CardRecord>& Cards() const { return cards_; }
  // Set once before serving: the picture host's base address for timeline thumbnails.
  void SetImageBase(std::string base) { settings_.imageBase = std::move(base); }

  // Sign-in pages. Each returns the account id.
  std::int64_t BindGuest(std::string_view token);
  std::int64_t SignInGoogle(std::string_view token, std::string_view identity);
  std::int64_t LinkGoogle(std::string_view token, std::string_view identity);

  bool IsLogin(std::string_view token);
  nlohmann::json OwnUser(std::string_view token);
  nlohmann::json OtherUser(std::string_view userId);
  void ChangeName(std::string_view token, std::string_view name);
  void ChangeMessage(std::string_view token, std::string_view message);
  // A user's holdings and unsold listings as whole answers made while they are sent (see
  // JsonListStream): an unknown user is refused at once; then kStreamPage rows are read at a
  // time, and no database connection is held between pages.
  std::unique_ptr<ChunkSource> HoldingsAnswer(std::string_view userId);
  std::unique_ptr<ChunkSource> MarketsByUserAnswer(std::string_view userId);
  bool LoginBonus(std::string_view token);

  nlohmann::json CardList() const;
  nlohmann::json GachaInfo(std::string_view seriesId) const;
  // With a transactionId (a paid pack's store transaction) the draw is made at most once: the
  // same id again from the same account answers the first draw's cards exactly and changes
  // nothing; from another account it is refused (409).
  nlohmann::json Draw(std::string_view token, std::string_view seriesId, std::string_view count,
                      std::string_view transactionId = {});
  nlohmann::json Timeline();

  nlohmann::json Markets(std::string_view page);
  nlohmann::json CreateMarket(std::string_view token, std::string_view holdingId,
                              std::string_view price);
  bool DeleteMarket(std::string_view token, std::string_view marketId);
  nlohmann::json BuyMarket(std::string_view token, std::string_view marketId);

  // The value kept under `name` for every process on this database, made by `make` the first
  // time it is asked for.
  std::string SharedKey(const std::string& name, const std::function<std::string()>& make);

  // For tests and checks: the sum of every account's coins; SQL run as given, in a transaction.
  std::int64_t TotalCoins();
  void RunSql(const std::string& sql);

 private:
  struct SeriesEntry {
    GachaSeries series;
    std::array<std::vector<std::size_t>, 4> cardsByRarity;  // indexes into cards_
    std::vector<CardRecord> cards;
  };

  std::string Now() const;
  // `lock`: inside a write transaction, the account's row stays locked until it ends.
  UserRow Authenticate(Database& db, std::string_view token, bool lock);
  std::optional<UserRow> FindUserByTokenHash(Database& db, const std::string& hash, bool lock);
  void SeedIn(Database& db, const std::vector<CardRecord>& cards,
              const std::vector<GachaSeries>& series);
  nlohmann::json DrawIn(Database& db, const UserRow& user, const SeriesEntry& entry,
                        std::int64_t count, const std::string& now);
  std::optional<UserRow> FindUser(Database& db, std::int64_t id);
  std::int64_t CreateUser(Database& db, const char* namePrefix, const std::string& googleId);
  void BindToken(Database& db, std::int64_t userId, const std::string& hash);
  const CardRecord& CardById(const std::string& id) const;
  nlohmann::json HoldingJson(Database& db, std::int64_t holdingId, bool ownerWithGoogle);
  void ChangeProfileText(std::string_view token, std::string_view text, int limit,
                         const char* column, const char* what);
  std::size_t PickCard(const SeriesEntry& entry);
  void CountFreeDraw(Database& db, const UserRow& user, std::string_view seriesId);
  void Checkpoint(std::string_view step);

  Settings settings_;
  DatabasePool pool_;
  std::vector<CardRecord> cards_;
  std::unordered_map<std::string, std::size_t> cardIndex_;
  std::vector<nlohmann::json> cardJson_;  // RecordJson::Card of cards_[i]
  std::map<std::string, SeriesEntry, std::less<>> series_;
  std::mutex randomMutex_;
  std::mt19937_64 random_;
};

}  // namespace Corvel::Server
