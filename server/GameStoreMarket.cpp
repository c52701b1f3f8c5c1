// Holdings and the market: a user's holdings and listings streamed as lists, the timeline, and
// listing, withdrawing and buying a card.
#include <fmt/format.h>

#include <stdexcept>

#include "server/AccessToken.h"
#include "server/GameStore.h"
#include "server/JsonListStream.h"
#include "server/RecordJson.h"
#include "server/Refusal.h"
#include "server/StoreText.h"
#include "server/Timestamp.h"

namespace Corvel::Server {

using StoreText::ParseId;
using StoreText::ParseInteger;

namespace {

// Writes compact JSON and keeps non-ASCII text as UTF-8. Invalid UTF-8 is replaced instead of
// throwing, because an exception here would break off a list that may be partly sent.
std::string DumpJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The comma goes before each item except the first. The caller keeps `first` across pages, so the
// join between two pages gets its comma too.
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
    // The block hands the connection back to the pool before the answer is built; the pages
    // acquire their own.
    auto db = pool_.Acquire();
    if (id) user = FindUser(*db, *id);
  }
  if (!user) throw Refusal(404, "No such user.");
  // Built once and copied into the page function, so every item shows the owner as read at the
  // start, even if the name changes while the list is sent.
  auto owner = RecordJson::User(*user, false);
  std::int64_t after = 0;
  // `after` lives in the closure, hence `mutable`, and carries the last id sent from one call to
  // the next. Continuing by id instead of by offset means that a holding leaving the account
  // between pages does not make the next page skip a row.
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
    // A full page means there may be more. 1200 holdings take pages of 500, 500 and 200; exactly
    // 500 take a second, empty page that ends the list.
    return count == kStreamPage;
  };
  return std::make_unique<JsonListStream>(std::move(page));
}

// Pages like HoldingsAnswer but newest first, so the bound moves downwards. An id that cannot be
// parsed and an id without an account get the same 404.
std::unique_ptr<ChunkSource> GameStore::MarketsByUserAnswer(std::string_view userId) {
  auto id = ParseId(userId);
  {
    auto db = pool_.Acquire();
    if (!id || !FindUser(*db, *id)) throw Refusal(404, "No such user.");
  }
  // Starts at the largest value so that the first page is not cut off at the top.
  std::int64_t before = std::numeric_limits<std::int64_t>::max();
  auto page = [this, userId = *id, before](std::string& out, bool& first) mutable {
    auto db = pool_.Acquire();
    // A listing stores only the holding, so the card's id comes from the join.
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

// Reads through the caller's connection, so inside a transaction it sees that transaction's own
// uncommitted rows. Draws and purchases depend on this to answer with what they have just written.
nlohmann::json GameStore::HoldingJson(Database& db, std::int64_t holdingId, bool ownerWithGoogle) {
  auto row = db.Prepare(
      "SELECT id, user_id, card_id, receipt_id, created_at, updated_at FROM holdings WHERE id = "
      "?1");
  row.Bind(1, holdingId);
  if (!row.Step()) throw Refusal(404, "No such holding.");
  HoldingRow holding{row.Int(0), row.Int(1), row.Text(2), row.Text(3), row.Text(4), row.Text(5)};
  auto owner = FindUser(db, holding.userId);
  // A holding without an owner is damaged data, not a mistake in the request, so it is a
  // runtime_error and not a Refusal.
  if (!owner) throw std::runtime_error("a holding belongs to no user");
  return RecordJson::Holding(holding, RecordJson::User(*owner, ownerWithGoogle),
                             RecordJson::Card(CardById(holding.cardId)));
}

nlohmann::json GameStore::Timeline() {
  auto db = pool_.Acquire();
  // Names and messages come from the line as stored at the draw, so a later change of name does
  // not alter old lines.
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
  // The upper bound keeps the offset below 20 million, far from overflow.
  if (!page || *page < 1 || *page > 1000000)
    throw Refusal(400, "page must be a whole number from 1.");
  auto db = pool_.Acquire();
  auto rows = db->Prepare(
      "SELECT m.id, m.disposal_user_id, u.name, u.short_message, h.card_id, m.price "
      "FROM markets m JOIN users u ON u.id = m.disposal_user_id JOIN holdings h ON h.id = "
      "m.holding_id "
      "WHERE m.is_sold = 0 ORDER BY m.id DESC LIMIT ?1 OFFSET ?2");
  // Page 3 skips (3 - 1) * 20 = 40 rows and shows the 41st to 60th newest unsold listings. A page
  // past the end is an empty list, not an error.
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

// Listing a card does not move it: the holding stays with the seller until a buyer pays. The price
// is checked before the transaction, but a malformed holding id is refused only after
// Authenticate, so a wrong token is answered with 401 first.
nlohmann::json GameStore::CreateMarket(std::string_view token, std::string_view holdingIdText,
                                       std::string_view priceText) {
  auto price = ParseInteger(priceText);
  if (!price || *price < 1 || *price > 9999) {
    throw Refusal(400, "price must be a whole number of coins from 1 to 9999.");
  }
  auto holdingId = ParseId(holdingIdText);
  auto now = Now();
  return pool_.Transact([&](Database& db) {
    UserRow user = Authenticate(db, token, true);
    if (!holdingId) throw Refusal(404, "No such holding.");
    {
      // The holding's row is locked along with the account's, so the owner checked here is still
      // the owner when the listing is inserted.
      auto holding =
          db.Prepare(fmt::format("SELECT user_id FROM holdings WHERE id = ?1{}", db.ForUpdate()));
      holding.Bind(1, *holdingId);
      if (!holding.Step()) throw Refusal(404, "No such holding.");
      if (holding.Int(0) != user.id) throw Refusal(403, "You can list only cards you hold.");
    }
    {
      // Only unsold listings count. Sold ones stay in the table, and a buyer must be able to list
      // the card again.
      auto listed = db.Prepare("SELECT 1 FROM markets WHERE holding_id = ?1 AND is_sold = 0");
      listed.Bind(1, *holdingId);
      if (listed.Step()) throw Refusal(409, "This card is on the market already.");
    }
    std::int64_t marketId = 0;
    {
      auto insert = db.Prepare(
          "INSERT INTO markets(disposal_user_id, holding_id, price, created_at, updated_at) "
          "VALUES(?1, ?2, ?3, ?4, ?4) RETURNING id");
      insert.Bind(1, user.id).Bind(2, *holdingId).Bind(3, *price).Bind(4, now);
      if (!insert.Step()) throw std::runtime_error("a new listing got no id");
      marketId = insert.Int(0);
    }
    auto seller = RecordJson::User(user, false);
    // Ids are sent as strings, while price and is_sold are numbers. A new listing has no buyer
    // yet, so purchase_user_id is empty.
    return nlohmann::json{{"id", std::to_string(marketId)},
                          {"disposal_user_id", std::to_string(user.id)},
                          {"disposal_user", seller},
                          {"purchase_user_id", ""},
                          {"disposal_distribution_card_id", std::to_string(*holdingId)},
                          {"disposalHoldingCard", HoldingJson(db, *holdingId, false)},
                          {"price", *price},
                          {"is_sold", 0},
                          {"created_at", now},
                          {"updated_at", now}};
  });
}

// Removes only the listing's row; the holding never left the seller, so nothing has to be given
// back.
bool GameStore::DeleteMarket(std::string_view token, std::string_view marketIdText) {
  auto marketId = ParseId(marketIdText);
  return pool_.Transact([&](Database& db) {
    UserRow user = Authenticate(db, token, true);
    if (!marketId) throw Refusal(404, "No such listing.");
    {
      // The lock settles a race with a buyer: if the purchase commits first, this finds the
      // listing sold and answers 409; if the withdrawal does, the buyer finds no listing.
      auto listing = db.Prepare(fmt::format(
          "SELECT disposal_user_id, is_sold FROM markets WHERE id = ?1{}", db.ForUpdate()));
      listing.Bind(1, *marketId);
      if (!listing.Step()) throw Refusal(404, "No such listing.");
      if (listing.Int(0) != user.id) throw Refusal(403, "You can withdraw only your own listings.");
      if (listing.Int(1) != 0) throw Refusal(409, "This listing has been sold already.");
    }
    // Repeating is_sold = 0 makes sure that this statement cannot delete the record of a sale.
    auto remove = db.Prepare("DELETE FROM markets WHERE id = ?1 AND is_sold = 0");
    remove.Bind(1, *marketId).Run();
    return true;
  });
}

// Coins, card and listing change together or not at all. At a price of 120, a buyer with 300 ends
// at 180 and a seller with 50 at 170, so the sum of 350 stays the same. Keep the listing's lock
// ahead of the payment, since price and seller are read under it.
nlohmann::json GameStore::BuyMarket(std::string_view token, std::string_view marketIdText) {
  auto marketId = ParseId(marketIdText);
  auto now = Now();
  return pool_.Transact([&](Database& db) {
    UserRow buyer = Authenticate(db, token, true);
    if (!marketId) throw Refusal(404, "No such listing.");
    std::int64_t sellerId = 0;
    std::int64_t holdingId = 0;
    std::int64_t price = 0;
    {
      // The listing's row stays locked: a second buyer waits here and then finds it sold.
      auto listing = db.Prepare(fmt::format(
          "SELECT disposal_user_id, holding_id, price, is_sold FROM markets WHERE id = ?1{}",
          db.ForUpdate()));
      listing.Bind(1, *marketId);
      if (!listing.Step()) throw Refusal(404, "No such listing.");
      sellerId = listing.Int(0);
      holdingId = listing.Int(1);
      price = listing.Int(2);
      if (listing.Int(3) != 0) throw Refusal(409, "This listing has been sold already.");
    }
    // Without this check the coins would cancel out and the listing would still be marked as sold.
    if (sellerId == buyer.id)
      throw Refusal(403, "You cannot buy your own listing; withdraw it instead.");
    // The condition on coin makes the check and the payment one step; no changed row means too few
    // coins.
    auto pay = db.Prepare(
        "UPDATE users SET coin = coin - ?1, updated_at = ?2 WHERE id = ?3 AND coin >= ?1");
    pay.Bind(1, price).Bind(2, now).Bind(3, buyer.id).Run();
    if (db.Changes() != 1) {
      throw Refusal(
          403, fmt::format("Not enough coins: the price is {}, you have {}.", price, buyer.coin));
    }
    // Adds to the stored balance instead of writing a computed one, because the seller's row was
    // not read here and may have changed through another request.
    auto earn = db.Prepare("UPDATE users SET coin = coin + ?1, updated_at = ?2 WHERE id = ?3");
    earn.Bind(1, price).Bind(2, now).Bind(3, sellerId).Run();
    Checkpoint("market buy: paid");
    // Naming the seller in the condition proves that the card is still theirs. If it is not, the
    // exception also undoes both coin updates above.
    auto move = db.Prepare(
        "UPDATE holdings SET user_id = ?1, updated_at = ?2 WHERE id = ?3 AND user_id = ?4");
    move.Bind(1, buyer.id).Bind(2, now).Bind(3, holdingId).Bind(4, sellerId).Run();
    if (db.Changes() != 1)
      throw std::runtime_error("a listed holding no longer belongs to its seller");
    // The row is kept with its buyer instead of being deleted, and is_sold = 1 takes it out of the
    // market lists.
    auto sold = db.Prepare(
        "UPDATE markets SET is_sold = 1, purchase_user_id = ?1, updated_at = ?2 WHERE id = ?3 AND "
        "is_sold = 0");
    sold.Bind(1, buyer.id).Bind(2, now).Bind(3, *marketId).Run();
    if (db.Changes() != 1) throw Refusal(409, "This listing has been sold already.");
    // Read after the move, so the owner in the answer is the buyer, taken afresh from the
    // database; `buyer` still holds the balance from before the payment.
    return HoldingJson(db, holdingId, true);
  });
}

}  // namespace Corvel::Server
