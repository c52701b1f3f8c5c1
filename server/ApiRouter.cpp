/*
 * Answers the API's requests by turning the path after its five-character prefix into segments and
 * matching them against fixed word patterns. Handle is the entry: it answers the version and the
 * ready-made card list itself, has the store stream the two per-user lists, and leaves the rest to
 * Dispatch. What Dispatch returns is wrapped in a status "OK" envelope, while a Refusal thrown on
 * the way becomes an "NG" envelope with its own HTTP status. IsReadOnly sorts the same addresses
 * separately, so a route added to Dispatch or Handle has to be considered there too.
 */
#include "server/ApiRouter.h"

#include "server/Refusal.h"

namespace Corvel::Server {

namespace {

// Empty segments are skipped, so doubled and trailing slashes do not matter: "user//7/" gives
// "user" and "7", and an empty path gives no segments.
std::vector<std::string> Segments(std::string_view path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start < path.size()) {
    auto slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) segments.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return segments;
}

// Compact output; invalid UTF-8 in a string is replaced by U+FFFD. The default handler would throw
// instead, and Handle catches nothing but Refusal.
std::string Dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Answer(httplib::Response& response, int status, const nlohmann::json& body) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_content(Dump(body), "application/json; charset=utf-8");
}

// Only absence is refused: a parameter sent with an empty value passes, and judging it is left to
// the code that receives it.
std::string Required(const httplib::Request& request, const char* key) {
  if (!request.has_param(key))
    throw Refusal(400, std::string("The query parameter \"") + key + "\" is missing.");
  return request.get_param_value(key);
}

}  // namespace

ApiRouter::ApiRouter(GameStore& store, const ReceiptVerifier& receipts, std::string appVersion,
                     double pictureMegabytes)
    : store_(store),
      receipts_(receipts),
      appVersion_(std::move(appVersion)),
      pictureMegabytes_(pictureMegabytes) {
  // The catalogue never changes while the server runs: its answer is written once.
  cardsAnswer_ = std::make_shared<const std::string>(
      Dump(nlohmann::json{{"status", "OK"}, {"message", ""}, {"data", store_.CardList()}}));
}

// An address that matches no pattern counts as a change. The clamp lets a path shorter than the
// prefix, such as "/api", through as an empty list, hence false.
bool ApiRouter::IsReadOnly(std::string_view path) {
  auto segments = Segments(path.substr(std::min<std::size_t>(path.size(), 5)));
  auto is = [&segments](std::initializer_list<const char*> words) {
    if (segments.size() != words.size()) return false;
    std::size_t i = 0;
    for (const char* word : words) {
      if (word != nullptr && segments[i] != word) return false;
      ++i;
    }
    return true;
  };
  // A null word matches whatever segment stands in its place.
  constexpr const char* kAny = nullptr;
  // "gacha/info" is listed but "gacha" alone is not, since that one draws cards.
  if (is({"master"}) || is({"cards"}) || is({"user"}) || is({"user", "is_login"}) ||
      is({"timeline"}) || is({"markets"}) || is({"markets", kAny}) || is({"gacha", "info"}) ||
      is({"get", "filesize"}) || is({"user", kAny, "holding_cards"}) ||
      is({"user", kAny, "cards"})) {
    return true;
  }
  // user/{id}, but not the words that name a change below user/.
  return is({"user", kAny}) && segments[1] != "change_name" && segments[1] != "change_message";
}

void ApiRouter::Handle(const httplib::Request& request, HttpReply& reply) {
  auto& response = reply.response;
  // The path must have at least five characters, or substr throws, and this runs outside the try
  // below. "/api/user/7" gives "user" and "7".
  auto path = Segments(std::string_view(request.path).substr(5));  // after "/api/"
  if (path.size() == 1 && path[0] == "master") {
    Answer(response, 200, nlohmann::json{{"version", appVersion_}});
    return;
  }
  if (path.size() == 1 && path[0] == "cards") {
    response.status = 200;
    response.set_header("Cache-Control", "no-store");
    response.set_header("Content-Type", "application/json; charset=utf-8");
    // Replies share the one string built in the constructor, so the catalogue is not copied for
    // each request.
    reply.shared = cardsAnswer_;
    return;
  }
  try {
    // Lists without a bound are written while they are read.
    bool holdings =
        path.size() == 3 && path[0] == "user" && (path[2] == "holding_cards" || path[2] == "cards");
    bool listings = path.size() == 2 && path[0] == "markets";
    if (holdings || listings) {
      // The store is called before any header is set: if it refuses, Answer starts from an
      // untouched response and does not add a second Cache-Control.
      reply.chunks =
          holdings ? store_.HoldingsAnswer(path[1]) : store_.MarketsByUserAnswer(path[1]);
      response.status = 200;
      response.set_header("Cache-Control", "no-store");
      response.set_header("Content-Type", "application/json; charset=utf-8");
      return;
    }
    // Dispatch may change this to "result" for the routes that answer under that key.
    std::string payloadKey = "data";
    nlohmann::json payload = Dispatch(path, request, payloadKey);
    Answer(response, 200,
           nlohmann::json{{"status", "OK"}, {"message", ""}, {payloadKey, std::move(payload)}});
  } catch (const Refusal& refusal) {
    Answer(response, refusal.HttpStatus(),
           nlohmann::json{{"status", "NG"}, {"message", refusal.what()}});
  }
}

nlohmann::json ApiRouter::Dispatch(const std::vector<std::string>& path,
                                   const httplib::Request& request, std::string& payloadKey) {
  // An absent token comes out as an empty string and goes to the store as such.
  auto token = [&request] { return request.get_param_value("access_token"); };
  auto is = [&path](std::initializer_list<const char*> words) {
    if (path.size() != words.size()) return false;
    std::size_t i = 0;
    for (const char* word : words) {
      if (word != nullptr && path[i] != word) return false;
      ++i;
    }
    return true;
  };
  constexpr const char* kAny = nullptr;

  if (is({"user"})) return store_.OwnUser(token());
  if (is({"user", "is_login"})) return store_.IsLogin(token());
  if (is({"user", "change_name"})) {
    store_.ChangeName(token(), Required(request, "name"));
    return true;
  }
  if (is({"user", "change_message"})) {
    store_.ChangeMessage(token(), Required(request, "message"));
    return true;
  }
  if (is({"user", "create", "market"})) {
    return store_.CreateMarket(token(), Required(request, "holding_card_id"),
                               Required(request, "price"));
  }
  if (is({"user", "buy", "market", kAny})) return store_.BuyMarket(token(), path[3]);
  // Has to stay below the fixed two-word user routes: placed first, it would take
  // "user/change_name" for the user id "change_name".
  if (is({"user", kAny})) return store_.OtherUser(path[1]);
  if (is({"request", "login_bonus"})) {
    payloadKey = "result";
    return store_.LoginBonus(token());
  }
  if (is({"get", "filesize"})) return pictureMegabytes_;
  if (is({"gacha"})) return Draw(request, token());
  if (is({"gacha", "info"})) return store_.GachaInfo(Required(request, "series_id"));
  if (is({"timeline"})) return store_.Timeline();
  if (is({"markets"})) return store_.Markets(Required(request, "page"));
  if (is({"delete", "market", kAny})) {
    payloadKey = "result";
    return store_.DeleteMarket(token(), path[2]);
  }
  throw Refusal(404, "No such address.");
}

nlohmann::json ApiRouter::Draw(const httplib::Request& request, const std::string& token) {
  const std::string series = Required(request, "series_id");
  const std::string count = Required(request, "count");
  // A series that is not sold needs no receipt. For a sold one Verify's result is not looked at,
  // so it stops a draw only by throwing, and must therefore run before the store draws.
  if (!ReceiptVerifier::IsSold(series)) return store_.Draw(token, series, count);
  const std::string transactionId = request.get_param_value("transaction_id");
  receipts_.Verify(series, count, transactionId, request.get_param_value("receipt"));
  return store_.Draw(token, series, count, transactionId);
}

}  // namespace Corvel::Server
