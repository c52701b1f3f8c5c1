// The paid pack buttons show each pack's price as the store gives it (the sandbox store's
// products file, localized with its currency), once the store has initialized.
#include <chrono>

#include "GachaJourneyTestSupport.h"

using namespace GachaJourney;

namespace {

class PackPriceTest : public GachaJourneyTest {};

TEST_F(PackPriceTest, EachPackButtonShowsTheStoresPrice) {
  auto app = SignUpToGacha();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    Tap(*app, "ref", "GachaInitializer.g2OpenButton");
    const json shown = app->Send({{"op", "until"}, {"label", "4枚パック"}, {"max_frames", 30}});
    if (shown.value("ok", false)) break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the rare tab did not open";
  }
  const std::pair<const char*, const char*> packs[] = {
      {"RareGacha.g1b", "¥160"}, {"RareGacha.g4b", "¥610"}, {"RareGacha.g7b", "¥1,000"}};
  for (const auto& [button, price] : packs) {
    const json shown = app->Send({{"op", "until"}, {"label", price}, {"timeout_s", 30}});
    ASSERT_TRUE(shown.value("ok", false)) << price << ": " << shown.dump();
    // The price is on its own pack's button.
    const json found = app->Send({{"op", "get"}, {"label", price}});
    const json pack = app->Send({{"op", "get"}, {"ref", button}});
    ASSERT_TRUE(found.value("ok", false) && pack.value("ok", false));
    const auto& a = found["rect"];
    const auto& b = pack["rect"];
    const double cy = a[1].get<double>() + a[3].get<double>() / 2;
    EXPECT_GT(cy, b[1].get<double>()) << price;
    EXPECT_LT(cy, b[1].get<double>() + b[3].get<double>()) << price;
  }
}

}  // namespace
