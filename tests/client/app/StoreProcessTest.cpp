// The sandbox store as the client binary starts it: the automation's "store" operation, the
// store chosen on the command line, and the unfinished purchases it finds in the cache directory.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/AutomationProcess.h"
#include "tests/support/TempDirectory.h"

namespace {

using Corvel::Testing::AutomationProcess;
using Corvel::Testing::TempDirectory;
using nlohmann::json;
using ::testing::HasSubstr;

// Drives the sandbox store through the "store" command, which both changes the settings it is
// given and answers with the whole state. Purchases left from an earlier run come from a JSON file
// in the cache directory, so the tests that need one write it before they start the client.
TEST(StoreProcess, TheStoreOperationSetsTheNextOutcomesAndReportsTheState) {
  TempDirectory dir("store");
  AutomationProcess app({"--cache-dir", dir / "cache"});
  // The whole answer is compared, so a member added to the state has to be added here too.
  EXPECT_EQ(app.Send({{"op", "store"}}), json::parse(R"({"ok":true,"store":"GooglePlay",
      "next":null,"init":null,"initialized":false,"sheet":false,"purchasing":null,
      "unfinished":[]})"));
  json set = app.Send({{"op", "store"}, {"next", "payment_declined"}, {"init", "app_not_known"}});
  EXPECT_EQ(set["ok"], true);
  EXPECT_EQ(set["next"], "payment_declined");
  EXPECT_EQ(set["init"], "app_not_known");
  // Each outcome is echoed back and replaces the one before. The loop ends on "unknown", which the
  // check after the refused commands relies on.
  for (const char* next : {"complete", "pending", "sheet", "user_cancelled", "unknown"}) {
    EXPECT_EQ(app.Send({{"op", "store"}, {"next", next}})["next"], next);
  }
  // A bad value changes nothing, also not the other argument of the same command.
  json bad = app.Send({{"op", "store"}, {"next", "complete"}, {"init", "maybe"}});
  EXPECT_EQ(bad["ok"], false);
  EXPECT_THAT(bad["error"].get<std::string>(), HasSubstr("\"init\" is \"ok\" or"));
  // An outcome of the wrong JSON type is refused like an unknown name.
  EXPECT_EQ(app.Send({{"op", "store"}, {"next", 3}})["ok"], false);
  json state = app.Send({{"op", "store"}, {"init", "ok"}});
  // Setting "init" alone leaves "next" as it was: still "unknown" from the loop, not "complete"
  // from the refused command.
  EXPECT_EQ(state["next"], "unknown");
  EXPECT_EQ(state["init"], "ok");
  EXPECT_EQ(app.Quit(), 0);
}

TEST(StoreProcess, PlaysTheStoreOfTheCommandLineAndFindsItsUnfinishedPurchases) {
  TempDirectory dir("store");
  // The directory must exist first, because opening the output file does not create it.
  std::filesystem::create_directories(dir / "cache");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // client starts. The second purchase has no "store_product_id" and must still load.
  std::ofstream(dir / "cache/store-unfinished-purchases.json") << R"({"purchases":[
      {"store":"AppleAppStore","product_id":"app.one","store_product_id":"ios.one",
       "transaction_id":"t-1","receipt":"{}","state":"paid"},
      {"store":"AppleAppStore","product_id":"app.two","transaction_id":"t-2","receipt":"{}",
       "state":"deferred"}]})";
  AutomationProcess app({"--cache-dir", dir / "cache", "--store", "AppleAppStore"});
  json state = app.Send({{"op", "store"}});
  EXPECT_EQ(state["store"], "AppleAppStore");
  // The state lists both purchases in file order, with the product, transaction and state but not
  // the receipt.
  EXPECT_EQ(state["unfinished"], json::parse(R"([
      {"product_id":"app.one","transaction_id":"t-1","state":"paid"},
      {"product_id":"app.two","transaction_id":"t-2","state":"deferred"}])"));
  EXPECT_EQ(app.Quit(), 0);
}

TEST(StoreProcess, ADamagedFileOfUnfinishedPurchasesIsReportedAndKeptAside) {
  TempDirectory dir("store");
  std::filesystem::create_directories(dir / "cache");
  std::ofstream(dir / "cache/store-unfinished-purchases.json") << "{\"purchases\": [";
  AutomationProcess app({"--cache-dir", dir / "cache"});
  // A file cut off in the middle does not stop the start: the list is empty and commands are
  // answered.
  EXPECT_EQ(app.Send({{"op", "store"}})["unfinished"], json::array());
  EXPECT_EQ(app.Quit(), 0);
  EXPECT_THAT(app.Stderr(), HasSubstr("is damaged (it is not JSON)"));
  // The damaged content is kept under a numbered name beside the original.
  EXPECT_TRUE(std::filesystem::exists(dir / "cache/store-unfinished-purchases.damaged-1.json"));
}

}  // namespace
