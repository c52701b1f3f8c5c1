/*
 * Makes up the player cards of a starting catalogue from fixed word lists and a seeded random
 * generator. MakeCards takes the share of each rarity from RarityCounts, shuffles those values and
 * then builds the cards one by one, giving each the next rarity. All draws come from a single
 * generator in sequence, so adding, removing or moving one changes the values drawn after it.
 */
#include "server/CatalogueSeeder.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <random>

namespace Corvel::Server {

namespace {

// Keeps a name beside its hiragana reading, so displayName and hiraganaRuby are always built from
// the same entry.
struct NamePart {
  const char* written;
  const char* reading;
};

constexpr std::array<NamePart, 24> kFamilyNames{{
    {"山田", "やまだ"},   {"佐藤", "さとう"}, {"鈴木", "すずき"},   {"高橋", "たかはし"},
    {"田中", "たなか"},   {"伊藤", "いとう"}, {"渡辺", "わたなべ"}, {"中村", "なかむら"},
    {"小林", "こばやし"}, {"加藤", "かとう"}, {"吉田", "よしだ"},   {"松本", "まつもと"},
    {"井上", "いのうえ"}, {"木村", "きむら"}, {"林", "はやし"},     {"清水", "しみず"},
    {"森", "もり"},       {"池田", "いけだ"}, {"橋本", "はしもと"}, {"石川", "いしかわ"},
    {"前田", "まえだ"},   {"藤田", "ふじた"}, {"岡本", "おかもと"}, {"村上", "むらかみ"},
}};

constexpr std::array<NamePart, 20> kGivenNames{{
    {"翔太", "しょうた"},   {"大輝", "だいき"}, {"健太", "けんた"}, {"拓海", "たくみ"},
    {"悠斗", "ゆうと"},     {"蓮", "れん"},     {"颯太", "そうた"}, {"陸", "りく"},
    {"隼人", "はやと"},     {"海斗", "かいと"}, {"直樹", "なおき"}, {"亮", "りょう"},
    {"誠", "まこと"},       {"優斗", "ゆうと"}, {"大和", "やまと"}, {"光希", "こうき"},
    {"俊介", "しゅんすけ"}, {"湊", "みなと"},   {"樹", "いつき"},   {"慎吾", "しんご"},
}};

constexpr std::array<const char*, 4> kPositions{{"投手", "捕手", "内野手", "外野手"}};

constexpr std::array<const char*, 16> kPrefectures{{
    "北海道",
    "青森県",
    "宮城県",
    "東京都",
    "神奈川県",
    "千葉県",
    "埼玉県",
    "静岡県",
    "愛知県",
    "大阪府",
    "兵庫県",
    "広島県",
    "岡山県",
    "福岡県",
    "熊本県",
    "沖縄県",
}};

constexpr std::array<const char*, 10> kHighSchools{{
    "青葉学園高校",
    "白鷺台高校",
    "東雲工業高校",
    "若松商業高校",
    "緑ヶ丘高校",
    "港南学院高校",
    "桜川実業高校",
    "北斗高校",
    "朝霧学園高校",
    "紅陽高校",
}};

constexpr std::array<const char*, 6> kUniversities{{
    "東都体育大学",
    "西海大学",
    "北辰学院大学",
    "南陵大学",
    "中央山手大学",
    "",
}};

}  // namespace

// The index of the result is the zero-based rarity. For 120 cards it returns 54, 36, 20 and 10.
// Each share is at least one, so below four cards the sum exceeds count and MakeCards cuts it.
std::vector<int> CatalogueSeeder::RarityCounts(int count) {
  int four = std::max(1, count / 12);
  int three = std::max(1, count / 6);
  int two = std::max(1, count * 3 / 10);
  int one = std::max(1, count - four - three - two);
  return {one, two, three, four};
}

std::vector<CardRecord> CatalogueSeeder::MakeCards(int count, const std::string& timestamp) {
  // The seed includes count, so asking for a different number of cards yields a different
  // catalogue, not a longer or shorter version of the same one.
  std::mt19937 random(20240401u + static_cast<unsigned>(count));
  auto pick = [&random](auto& list) -> const auto& {
    return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)];
  };
  std::vector<int> rarities;
  auto counts = RarityCounts(count);
  for (int rarity = 0; rarity < 4; ++rarity)
    rarities.insert(rarities.end(), counts[rarity], rarity);
  // Makes the list exactly count long, which the indexing below relies on. For 3 cards the four
  // values 0, 1, 2, 3 lose the last one. This must precede the shuffle, or a random rarity would
  // be dropped.
  rarities.resize(static_cast<std::size_t>(count), 0);
  std::shuffle(rarities.begin(), rarities.end(), random);

  std::vector<CardRecord> cards;
  std::vector<bool> usedNumbers(100, false);
  for (int i = 0; i < count; ++i) {
    CardRecord card;
    card.id = fmt::format("card{:04}", i + 1);
    // Family and given names walk two co-prime cycles so that names repeat only after 480 cards.
    const auto& family = kFamilyNames[static_cast<std::size_t>(i) % kFamilyNames.size()];
    // The i / 24 term shifts the given name by one more on each round of family names. Cards 0 and
    // 24 share 山田 but get given names 0 and 9, since (168 + 1) % 20 = 9. Without it a family would
    // meet only five given names, and full names would repeat after 120 cards.
    const auto& given = kGivenNames[static_cast<std::size_t>(i * 7 + i / 24) % kGivenNames.size()];
    card.displayName = fmt::format("{} {}", family.written, given.written);
    card.hiraganaRuby = fmt::format("{} {}", family.reading, given.reading);
    card.rarity = rarities[static_cast<std::size_t>(i)];
    card.assetBundlePath = fmt::format("cards/front/{}.jpg", card.id);
    // Three- and four-star cards, and every fifth of the others, have a back picture.
    if (card.rarity >= 2 || i % 5 == 0)
      card.backImagePath = fmt::format("cards/back/{}.png", card.id);
    int number = std::uniform_int_distribution<int>(0, 99)(random);
    // The first 100 cards get distinct numbers: a taken one moves up to the next free one, with 99
    // wrapping to 0. Fewer than 100 are taken at this point, so a free one exists. Later cards
    // keep their draw, and numbers repeat.
    for (int tries = 0; tries < 100 && usedNumbers[static_cast<std::size_t>(number)] && i < 100;
         ++tries) {
      number = (number + 1) % 100;
    }
    if (i < 100) usedNumbers[static_cast<std::size_t>(number)] = true;
    card.uniformNumber = number;
    card.position = pick(kPositions);
    // Must match the entry in kPositions exactly; pitchers then start at 175 cm, others at 168.
    bool pitcher = card.position == std::string("投手");
    card.height =
        fmt::format("{}cm", std::uniform_int_distribution<int>(pitcher ? 175 : 168, 193)(random));
    card.weight = fmt::format("{}kg", std::uniform_int_distribution<int>(68, 102)(random));
    // Days stop at 28 so that the date exists in every month.
    card.birthday =
        fmt::format("{:04}-{:02}-{:02}", std::uniform_int_distribution<int>(1990, 2005)(random),
                    std::uniform_int_distribution<int>(1, 12)(random),
                    std::uniform_int_distribution<int>(1, 28)(random));
    card.birthplace = pick(kPrefectures);
    card.highSchool = pick(kHighSchools);
    card.university = pick(kUniversities);
    // Needs the birthplace, position and number set above, so it has to stay after them.
    card.description =
        fmt::format("{}出身の{}。背番号{}。", card.birthplace, card.position, card.uniformNumber);
    card.createdAt = timestamp;
    card.updatedAt = timestamp;
    cards.push_back(std::move(card));
  }
  return cards;
}

}  // namespace Corvel::Server
