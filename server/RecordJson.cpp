/*
 * Builds the JSON objects sent to clients from store rows, using pure functions that keep no
 * state. GachaInfo calls Card for each entry of its list, while Holding takes its owner and card
 * as finished JSON, so the caller decides how much of each is shown. The key strings are the
 * contract with clients: renaming a C++ field is harmless, renaming a key is not.
 */
#include "server/RecordJson.h"

namespace Corvel::Server {

nlohmann::json RecordJson::Card(const CardRecord& card) {
  // nlohmann::json reads a braced list as an object only when each element is a pair starting with
  // a string; a stray element of another shape would turn the whole record into an array.
  return nlohmann::json{{"id", card.id},
                        {"display_name", card.displayName},
                        {"hiragana_ruby", card.hiraganaRuby},
                        {"asset_bundle_path", card.assetBundlePath},
                        {"back_image_path", card.backImagePath},
                        {"description", card.description},
                        {"uniform_number", card.uniformNumber},
                        {"is_valid", card.isValid},
                        {"rarity", card.rarity},
                        {"birthday", card.birthday},
                        {"height", card.height},
                        {"weight", card.weight},
                        {"birthplace", card.birthplace},
                        {"high_school", card.highSchool},
                        {"university", card.university},
                        {"position", card.position},
                        {"created_at", card.createdAt},
                        {"updated_at", card.updatedAt}};
}

nlohmann::json RecordJson::User(const UserRow& user, bool includeGoogle) {
  // The google_auth_id key stays in place when the identity is withheld and just holds an empty
  // string, so the record has the same shape for both values of includeGoogle. The numeric id is
  // written as text, 42 becoming "42", while coin and score keep their own types.
  return nlohmann::json{{"id", std::to_string(user.id)},
                        {"name", user.name},
                        {"short_message", user.shortMessage},
                        {"google_auth_id", includeGoogle ? user.googleAuthId : std::string()},
                        {"mybest_1", ""},
                        {"mybest_2", ""},
                        {"mybest_3", ""},
                        {"coin", user.coin},
                        {"score", user.score},
                        {"created_at", user.createdAt},
                        {"updated_at", user.updatedAt}};
}

nlohmann::json RecordJson::Holding(const HoldingRow& holding, const nlohmann::json& owner,
                                   const nlohmann::json& card) {
  // The row's own ids become strings, while cardId passes through as stored. Both owner and card
  // are copied in, so changing them afterwards does not alter this record. An owner built by User
  // shows the Google identity or not according to the flag used then.
  return nlohmann::json{{"id", std::to_string(holding.id)},
                        {"user_id", std::to_string(holding.userId)},
                        {"card_id", holding.cardId},
                        {"receipt_id", holding.receiptId},
                        {"created_at", holding.createdAt},
                        {"updated_at", holding.updatedAt},
                        {"deleted_at", ""},
                        {"user", owner},
                        {"card", card}};
}

nlohmann::json RecordJson::GachaInfo(const GachaSeries& series,
                                     const std::vector<CardRecord>& cards) {
  // Starting from an explicit array makes an empty card list come out as []; a default json value
  // would come out as null.
  auto list = nlohmann::json::array();
  for (const auto& card : cards) list.push_back(Card(card));
  // Reads rates 0 to 3, so the series must hold at least four. The card list is moved to avoid
  // copying every card again.
  return nlohmann::json{{"rate1", series.rates[0]},
                        {"rate2", series.rates[1]},
                        {"rate3", series.rates[2]},
                        {"rate4", series.rates[3]},
                        {"cards", std::move(list)}};
}

}  // namespace Corvel::Server
