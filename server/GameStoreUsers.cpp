// Accounts: guests and Google sign-in, token binding, profiles and the daily login bonus.
#include <fmt/format.h>

#include <stdexcept>

#include "platform/text/Utf8.h"
#include "server/AccessToken.h"
#include "server/GameStore.h"
#include "server/ProfileText.h"
#include "server/RecordJson.h"
#include "server/Refusal.h"
#include "server/StoreText.h"
#include "server/Timestamp.h"

namespace Corvel::Server {

using StoreText::ParseId;

namespace {

// Runs the account side of the store: making accounts, tying access tokens to them, and reading or
// changing the row a token belongs to. The public methods check the form of their input first,
// then work on a pooled connection, inside a transaction when they write. Tokens are looked up and
// stored as hashes; Authenticate turns a token into a user row or a 401 refusal, and the writers
// pass it lock = true so the row they read is the one they change.
constexpr const char* kUserColumns =
    "id, name, short_message, COALESCE(google_auth_id, ''), coin, score, created_at, updated_at";

// Reads by position, so the order here must match kUserColumns: a column added or moved there
// shifts the later indexes. COALESCE there lets column 3 be read as text for an account without a
// Google id, which then shows up as an empty googleAuthId.
UserRow ReadUser(const Statement& row) {
  return UserRow{row.Int(0), row.Text(1), row.Text(2), row.Text(3),
                 row.Int(4), row.Int(5),  row.Text(6), row.Text(7)};
}

void CheckIdentity(std::string_view identity) {
  if (identity.empty() || identity.size() > 254 || !Platform::Text::IsWellFormedUtf8(identity)) {
    throw Refusal(400, "Enter the Google account (1 to 254 characters).");
  }
  // The unsigned type matters: where plain char is signed, the bytes of "é" (0xC3 0xA9) would be
  // negative, fall below 0x20 and be refused as control characters.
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

// With lock set, the database's own locking clause is appended to the SELECT, which makes sense
// only inside a transaction; plain reads pass false.
std::optional<UserRow> GameStore::FindUserByTokenHash(Database& db, const std::string& hash,
                                                      bool lock) {
  auto row = db.Prepare(fmt::format("SELECT {} FROM users WHERE token_hash = ?1{}", kUserColumns,
                                    lock ? db.ForUpdate() : ""));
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

// A malformed token and an unknown one end in the same 401, and the malformed one costs no query.
UserRow GameStore::Authenticate(Database& db, std::string_view token, bool lock) {
  if (AccessToken::IsWellFormed(token)) {
    if (auto user = FindUserByTokenHash(db, AccessToken::Hash(token), lock)) return *user;
  }
  throw Refusal(401,
                "Not signed in: the access token is unknown or has been replaced. Sign in again.");
}

// The default name contains the id, which exists only after the insert, so the row starts with an
// empty name and is renamed: prefix "ゲスト" and id 42 give "ゲスト42". Call it inside a transaction, or
// a failure in between leaves a nameless account.
std::int64_t GameStore::CreateUser(Database& db, const char* namePrefix,
                                   const std::string& googleId) {
  std::string now = Now();
  std::int64_t id = 0;
  {
    auto insert = db.Prepare(
        "INSERT INTO users(name, google_auth_id, coin, created_at, updated_at) VALUES('', ?1, ?2, "
        "?3, ?3) RETURNING id");
    // An empty googleId marks a guest and is stored as NULL, not as an empty string.
    if (googleId.empty()) {
      insert.BindNull(1);
    } else {
      insert.Bind(1, googleId);
    }
    insert.Bind(2, kStartingCoins).Bind(3, now);
    if (!insert.Step()) throw std::runtime_error("a new account got no id");
    id = insert.Int(0);
  }
  auto name = db.Prepare("UPDATE users SET name = ?1 WHERE id = ?2");
  name.Bind(1, fmt::format("{}{}", namePrefix, id)).Bind(2, id).Run();
  return id;
}

// The release must come first: token hashes are unique, so binding while another row still holds
// this one would fail. An account has a single token_hash, so binding also replaces the token it
// had before.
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
  return pool_.Transact([&](Database& db) {
    // Reloading the page must not make a second account for the same token. Two loads at once
    // both find none; the unique token then makes the second transaction start again and find
    // the first one's account.
    if (auto existing = FindUserByTokenHash(db, hash, true)) return existing->id;
    std::int64_t id = CreateUser(db, "ゲスト", "");
    BindToken(db, id, hash);
    return id;
  });
}

std::int64_t GameStore::SignInGoogle(std::string_view token, std::string_view identity) {
  CheckTokenForm(token);
  CheckIdentity(identity);
  std::string hash = AccessToken::Hash(token);
  return pool_.Transact([&](Database& db) {
    std::int64_t id = 0;
    {
      auto found = db.Prepare(
          fmt::format("SELECT id FROM users WHERE google_auth_id = ?1{}", db.ForUpdate()));
      found.Bind(1, identity);
      if (found.Step()) id = found.Int(0);
    }
    // 0 stands for "not found", which relies on no account having id 0.
    if (id == 0) id = CreateUser(db, "ユーザー", std::string(identity));
    // Runs for a known account too: signing in with a new token ends the session of the old one.
    BindToken(db, id, hash);
    return id;
  });
}

std::int64_t GameStore::LinkGoogle(std::string_view token, std::string_view identity) {
  CheckTokenForm(token);
  CheckIdentity(identity);
  return pool_.Transact([&](Database& db) {
    UserRow user = Authenticate(db, token, true);
    // Linking the same account again succeeds without a write, so updated_at stays as it was.
    if (user.googleAuthId == identity) return user.id;
    if (!user.googleAuthId.empty()) {
      throw Refusal(409, "This account is linked to another Google account already.");
    }
    {
      auto owner = db.Prepare("SELECT id FROM users WHERE google_auth_id = ?1");
      owner.Bind(1, identity);
      if (owner.Step()) {
        throw Refusal(409,
                      "That Google account belongs to another player already; sign in with it "
                      "instead.");
      }
    }
    auto link = db.Prepare("UPDATE users SET google_auth_id = ?1, updated_at = ?2 WHERE id = ?3");
    link.Bind(1, identity).Bind(2, Now()).Bind(3, user.id).Run();
    return user.id;
  });
}

bool GameStore::IsLogin(std::string_view token) {
  if (!AccessToken::IsWellFormed(token)) return false;
  auto db = pool_.Acquire();
  return FindUserByTokenHash(*db, AccessToken::Hash(token), false).has_value();
}

nlohmann::json GameStore::OwnUser(std::string_view token) {
  auto db = pool_.Acquire();
  return RecordJson::User(Authenticate(*db, token, false), true);
}

nlohmann::json GameStore::OtherUser(std::string_view userId) {
  auto id = ParseId(userId);
  auto db = pool_.Acquire();
  std::optional<UserRow> user;
  // An id that doesn't parse leaves user empty and gets the same 404 as an unknown one.
  if (id) user = FindUser(*db, *id);
  if (!user) throw Refusal(404, "No such user.");
  return RecordJson::User(*user, false);
}

// The column name is pasted into the SQL, since a name can't be a bound parameter: pass literals
// only, as ChangeName and ChangeMessage do. The text is bound.
void GameStore::ChangeProfileText(std::string_view token, std::string_view text, int limit,
                                  const char* column, const char* what) {
  ProfileText::Check(text, limit, what);
  pool_.Transact([&](Database& db) {
    UserRow user = Authenticate(db, token, true);
    auto update =
        db.Prepare(fmt::format("UPDATE users SET {} = ?1, updated_at = ?2 WHERE id = ?3", column));
    update.Bind(1, text).Bind(2, Now()).Bind(3, user.id).Run();
  });
}

void GameStore::ChangeName(std::string_view token, std::string_view name) {
  ChangeProfileText(token, name, kNameLimit, "name", "name");
}

void GameStore::ChangeMessage(std::string_view token, std::string_view message) {
  ChangeProfileText(token, message, kMessageLimit, "short_message", "message");
}

bool GameStore::LoginBonus(std::string_view token) {
  // Read once, before the transaction, so the bonus day and updated_at agree even if the
  // transaction starts again around midnight.
  auto now = settings_.now();
  std::string day = LocalDay(now);
  return pool_.Transact([&](Database& db) {
    UserRow user = Authenticate(db, token, true);
    // The day test sits in the UPDATE itself, so granting and marking the day are one step. A
    // second call on the same day matches no row, changes nothing and returns false.
    auto grant = db.Prepare(
        "UPDATE users SET coin = coin + ?1, last_bonus_day = ?2, updated_at = ?3 "
        "WHERE id = ?4 AND last_bonus_day <> ?2");
    grant.Bind(1, kLoginBonusCoins).Bind(2, day).Bind(3, FormatTimestamp(now)).Bind(4, user.id);
    grant.Run();
    return db.Changes() == 1;
  });
}

}  // namespace Corvel::Server
