/*
 * Follows purchase receipts through PurchaseProductPlayerPref, which keeps its list as one JSON
 * text in JsonPrefs and a SHA-256 digest of that text in a second entry. The tests load a record,
 * append to it, save, restart the store and then inspect both entries. Load comes before Append so
 * that earlier receipts are carried into the next save.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "StorageTestSupport.h"
#include "client/storage/JsonPrefs.h"
#include "client/storage/PurchaseProductPlayerPref.h"

namespace {

using Corvel::Data::JsonPrefs;
using Corvel::Data::PurchaseProductPlayerPref;

class PurchaseRecordTest : public StorageTest::CacheDirTest {};

TEST(PurchaseRecordHash, MatchesPublishedSha256Vectors) {
  // FIPS 180-2 appendix B.1 and B.2, and the empty message.
  EXPECT_EQ(PurchaseProductPlayerPref::CreateHash("abc"),
            "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  // This message has 56 bytes, too many to share one 64-byte block with the SHA-256 padding and
  // length, so it exercises a second block.
  EXPECT_EQ(PurchaseProductPlayerPref::CreateHash(
                "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1");
  EXPECT_EQ(PurchaseProductPlayerPref::CreateHash(""),
            "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
}

TEST_F(PurchaseRecordTest, FirstPurchaseStoresOneReceiptAndItsDigest) {
  PurchaseProductPlayerPref record;
  record.Load();
  EXPECT_TRUE(record.products.empty());
  // A product and metadata are passed as well, but the stored text below holds the receipt alone.
  record.Append(std::string("product-1"), "receipt-1", 42);
  record.Save();

  Restart();
  const std::string text = JsonPrefs::GetString("PurchaseProducts", "");
  EXPECT_EQ(text, R"({"products":[{"receipt":"receipt-1"}]})");
  const std::string hash = JsonPrefs::GetString("PurchaseProductsHash", "");
  EXPECT_TRUE(std::regex_match(hash, std::regex("[0-9A-F]{64}"))) << hash;
  // The digest covers the exact stored text, so any change in spacing or member order would change
  // it too.
  EXPECT_EQ(hash, PurchaseProductPlayerPref::CreateHash(text));
}

TEST_F(PurchaseRecordTest, ALaterPurchaseAppendsAndTheStoreRecordsComeBackEmpty) {
  {
    // The first record ends with this block, so the one below can know the older receipt only
    // through the store.
    PurchaseProductPlayerPref record;
    record.Load();
    record.Append({}, "older", {});
    record.Save();
  }
  Restart();
  PurchaseProductPlayerPref record;
  record.Load();
  ASSERT_EQ(record.products.size(), 1u);
  // Only receipts are written, so these optional members are empty in any record that was loaded.
  EXPECT_FALSE(record.products[0].product.has_value());
  EXPECT_FALSE(record.products[0].metadata.has_value());
  record.Append({}, "newer \"quoted\"", {});
  record.Save();

  Restart();
  const std::string text = JsonPrefs::GetString("PurchaseProducts", "");
  EXPECT_EQ(nlohmann::json::parse(text),
            nlohmann::json::parse(
                R"({"products":[{"receipt":"older"},{"receipt":"newer \"quoted\""}]})"));
  // Each save computes the digest anew over the whole list, not just over the added receipt.
  EXPECT_EQ(JsonPrefs::GetString("PurchaseProductsHash", ""),
            PurchaseProductPlayerPref::CreateHash(text));
}

TEST_F(PurchaseRecordTest, TheDigestIsNotCheckedWhenLoading) {
  JsonPrefs::SetString("PurchaseProducts", R"({"products":[{"receipt":"r"}]})");
  JsonPrefs::SetString("PurchaseProductsHash", "tampered");
  PurchaseProductPlayerPref record;
  record.Load();
  ASSERT_EQ(record.products.size(), 1u);
  EXPECT_EQ(record.products[0].receipt, "r");
}

TEST_F(PurchaseRecordTest, AnUndecodableRecordFailsToLoad) {
  // The text breaks off where the receipt's value should begin. The parse error reaches the
  // caller, and the products list stays empty.
  JsonPrefs::SetString("PurchaseProducts", R"({"products":[{"receipt":)");
  PurchaseProductPlayerPref record;
  EXPECT_THROW(record.Load(), nlohmann::json::exception);
  EXPECT_TRUE(record.products.empty());
}

}  // namespace
