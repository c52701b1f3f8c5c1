// Decoding the card master list: a 10,000-card "cards" answer decoded into records, next to
// simdjson's bare walk of the same text (every card, every member read, nothing stored), which
// is the floor any decoder on simdjson can reach. The ratio of the two is the cost of the field
// tables, the texts with escapes written out, and building and destroying the cards (each
// iteration destroys its records). DecodeCardsCopyingTexts shows the path for a body the records
// may not keep, where every text is copied.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "client/api/records/GetAllCardResponse.h"
#include "client/api/records/JsonDecoder.h"

namespace {

using Corvel::Scripts::Data::Decode;
using Corvel::Scripts::Data::Response::GetAllCardResponse;

constexpr int cardCount = 10000;

// Realistic members: Japanese names and readings, profile texts, paths and timestamps.
std::string MakeCardsAnswer() {
  static const char* const familyNames[] = {"山田", "鈴木", "佐藤", "高橋", "田中",
                                            "伊藤", "渡辺", "中村", "小林", "加藤"};
  static const char* const familyReadings[] = {"やまだ",   "すずき", "さとう",   "たかはし",
                                               "たなか",   "いとう", "わたなべ", "なかむら",
                                               "こばやし", "かとう"};
  static const char* const givenNames[] = {"太郎", "一郎", "翔太", "大輝", "健太",
                                           "拓海", "蓮",   "悠斗", "陽翔", "湊"};
  static const char* const givenReadings[] = {"たろう", "いちろう", "しょうた", "だいき", "けんた",
                                              "たくみ", "れん",     "ゆうと",   "はると", "みなと"};
  static const char* const positions[] = {"投手", "捕手", "内野手", "外野手"};
  static const char* const places[] = {"北海道", "東京都", "大阪府", "福岡県", "沖縄県"};
  std::string json = R"({"status":"OK","message":"","data":[)";
  json.reserve(6'000'000);
  for (int i = 0; i < cardCount; ++i) {
    const int f = i % 10;
    const int g = (i / 10) % 10;
    const std::string id = "card-" + std::to_string(100000 + i);
    if (i > 0) {
      json += ',';
    }
    json += R"({"id":")" + id + R"(","display_name":")" + familyNames[f] + " " + givenNames[g] +
            R"(","hiragana_ruby":")" + familyReadings[f] + " " + givenReadings[g] +
            R"(","asset_bundle_path":"cards/front/)" + id +
            R"(.jpg","back_image_path":"cards/back/)" + id + R"(.jpg","description":"\u300c)" +
            familyNames[f] +
            R"(\u300dは俊足と強肩が持ち味の選手。2023年は打率.305を記録した。","uniform_number":)" +
            std::to_string(i % 100) + R"(,"is_valid":)" + std::to_string(i % 7 == 0 ? 0 : 1) +
            R"(,"rarity":)" + std::to_string(i % 4) + R"(,"birthday":"199)" +
            std::to_string(i % 10) + R"(/0)" + std::to_string(1 + i % 9) + R"(/15","height":")" +
            std::to_string(165 + i % 30) + R"(cm","weight":")" + std::to_string(60 + i % 40) +
            R"(kg","birthplace":")" + places[i % 5] + R"(","high_school":")" + places[(i + 1) % 5] +
            R"(第一高校","university":")" + places[(i + 2) % 5] + R"(大学","position":")" +
            positions[i % 4] + R"(","created_at":"2024-01-01 00:00:00","updated_at":"2024-03-)" +
            std::to_string(10 + i % 20) + R"( 12:34:56"})";
  }
  json += "]}";
  return json;
}

const std::string& CardsAnswer() {
  static const std::string answer = MakeCardsAnswer();
  return answer;
}

// As the HTTP layer hands over a body: with spare capacity after the text.
std::string PaddedAnswer() {
  std::string json;
  json.reserve(CardsAnswer().size() + 64);
  json = CardsAnswer();
  return json;
}

// As the request layer decodes: the body taken from the HTTP request and shared with the records.
void DecodeCards(benchmark::State& state) {
  const auto body = std::make_shared<const std::string>(PaddedAnswer());
  for (auto _ : state) {
    auto result = Decode<GetAllCardResponse>(body);
    if (!result.Ok()) {
      state.SkipWithError(result.Error().c_str());
      return;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body->size()));
  state.counters["cards"] = cardCount;
}
BENCHMARK(DecodeCards)->Unit(benchmark::kMillisecond);

void DecodeCardsCopyingTexts(benchmark::State& state) {
  const std::string json = PaddedAnswer();
  for (auto _ : state) {
    auto result = Decode<GetAllCardResponse>(json, json.capacity());
    if (!result.Ok()) {
      state.SkipWithError(result.Error().c_str());
      return;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
  state.counters["cards"] = cardCount;
}
BENCHMARK(DecodeCardsCopyingTexts)->Unit(benchmark::kMillisecond);

// simdjson alone: every card object and every member visited, each value read (strings
// unescaped into the parser's buffer, numbers parsed) and nothing kept.
void BareParseCards(benchmark::State& state) {
  const simdjson::padded_string json(CardsAnswer());
  simdjson::ondemand::parser parser;
  for (auto _ : state) {
    std::size_t touched = 0;
    simdjson::ondemand::document document;
    simdjson::ondemand::array cards;
    if (parser.iterate(json).get(document) || document["data"].get_array().get(cards)) {
      state.SkipWithError("the answer did not parse");
      return;
    }
    for (auto card : cards) {
      simdjson::ondemand::object object;
      if (card.get_object().get(object)) {
        state.SkipWithError("a card is not an object");
        return;
      }
      for (auto member : object) {
        std::string_view key;
        if (member.unescaped_key().get(key)) {
          state.SkipWithError("bad key");
          return;
        }
        touched += key.size();
        simdjson::ondemand::value value = member.value();
        simdjson::ondemand::json_type type;
        if (value.type().get(type)) {
          state.SkipWithError("bad value");
          return;
        }
        if (type == simdjson::ondemand::json_type::string) {
          std::string_view text;
          if (value.get_string().get(text) == simdjson::SUCCESS) {
            touched += text.size();
          }
        } else if (type == simdjson::ondemand::json_type::number) {
          std::int64_t number = 0;
          if (value.get_int64().get(number) == simdjson::SUCCESS) {
            touched += static_cast<std::size_t>(number);
          }
        }
      }
    }
    benchmark::DoNotOptimize(touched);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
  state.counters["cards"] = cardCount;
}
BENCHMARK(BareParseCards)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
