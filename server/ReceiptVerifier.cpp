/*
 * Decides whether a receipt pays for the draw a request asks for, and throws a Refusal when it
 * does not. FromFile loads the one key that signatures are checked against; after that the object
 * does not change. Verify works from the outside in: the outer JSON gives the payload text and
 * signature, SignatureHolds checks that text, and only then is the text parsed and compared with
 * the pack table and the request. Keep that order, because the payload's fields mean nothing until
 * the signature over them holds.
 */
#include "server/ReceiptVerifier.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "server/Refusal.h"

namespace Corvel::Server {

namespace {

// One product the stores sell: the draws of `seriesId` it pays for.
struct Pack {
  const char* store;
  const char* productId;  // the store's id of the product
  const char* seriesId;
  int cards;
};

// IsSold and Verify both read this table, so a row added for a new series also makes IsSold true
// for that series. Verify looks a row up by store and productId together, so that pair must stay
// unique.
constexpr Pack kPacks[] = {
    {"GooglePlay", "com.tolvarin.and.rare.1mai", "rare", 1},
    {"GooglePlay", "com.tolvarin.and.rare.4mai", "rare", 4},
    {"GooglePlay", "com.tolvarin.and.rare.7mai", "rare", 7},
    {"AppleAppStore", "com.tolvarin.ios.rare.1mai", "rare", 1},
    {"AppleAppStore", "com.tolvarin.ios.rare.4mai", "rare", 4},
    {"AppleAppStore", "com.tolvarin.ios.rare.7mai", "rare", 7},
};

constexpr std::size_t kSignatureBytes = 64;
constexpr std::size_t kSignatureBase64 = 88;  // 64 bytes with "==" padding

Refusal NotTheStores(std::string_view why) {
  return Refusal(403, fmt::format("The receipt is not one the store issued ({}); this purchase "
                                  "cannot be drawn.",
                                  why));
}

}  // namespace

// Defined here so that the header can do without the OpenSSL types. The deleter frees the key
// together with its owner.
struct ReceiptVerifier::Key {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey{nullptr, &EVP_PKEY_free};
};

ReceiptVerifier::ReceiptVerifier(std::unique_ptr<Key> key) : key_(std::move(key)) {}
// The destructor and the moves are defaulted here rather than in the header because unique_ptr
// needs the complete Key to delete it.
ReceiptVerifier::~ReceiptVerifier() = default;
ReceiptVerifier::ReceiptVerifier(ReceiptVerifier&&) noexcept = default;
ReceiptVerifier& ReceiptVerifier::operator=(ReceiptVerifier&&) noexcept = default;

ReceiptVerifier ReceiptVerifier::FromFile(const std::filesystem::path& publicKeyPem) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(publicKeyPem.c_str(), "rb"),
                                                          &std::fclose);
  if (!file) {
    throw std::runtime_error(fmt::format(
        "cannot read the store's public key {}; give --store-public-key the PEM file that checks "
        "the store's receipts",
        publicKeyPem.string()));
  }
  EVP_PKEY* pkey = PEM_read_PUBKEY(file.get(), nullptr, nullptr, nullptr);
  // A PEM file with another kind of key, such as RSA, parses well, so the type is tested too. The
  // pointer has no owner yet and must be freed by hand before the throw; EVP_PKEY_free accepts
  // null.
  if (!pkey || EVP_PKEY_id(pkey) != EVP_PKEY_ED25519) {
    EVP_PKEY_free(pkey);
    throw std::runtime_error(fmt::format(
        "the store's public key {} is not an Ed25519 public key in PEM; give --store-public-key "
        "the key of the store that signs the receipts",
        publicKeyPem.string()));
  }
  auto key = std::make_unique<Key>();
  key->pkey.reset(pkey);
  return ReceiptVerifier(std::move(key));
}

bool ReceiptVerifier::IsSold(std::string_view seriesId) {
  for (const Pack& pack : kPacks) {
    if (seriesId == pack.seriesId) return true;
  }
  return false;
}

bool ReceiptVerifier::SignatureHolds(const std::string& payload, const std::string& base64) const {
  if (base64.size() != kSignatureBase64) return false;
  // EVP_DecodeBlock counts the two padding characters as zero bytes, so 88 characters give 66
  // bytes, not 64. That is why the buffer is larger than a signature, the result is tested with
  // "less than", and just the first 64 bytes are passed on. Malformed base64 returns -1 and fails
  // the same test.
  std::array<unsigned char, kSignatureBase64> raw{};
  if (EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                      static_cast<int>(base64.size())) < static_cast<int>(kSignatureBytes)) {
    return false;
  }
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  // Ed25519 does its own hashing, so no digest is named and the whole message goes in with one
  // call. Errors can come back as negative numbers, which would count as true, hence the
  // comparison with 1.
  return context &&
         EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key_->pkey.get()) == 1 &&
         EVP_DigestVerify(context.get(), raw.data(), kSignatureBytes,
                          reinterpret_cast<const unsigned char*>(payload.data()),
                          payload.size()) == 1;
}

void ReceiptVerifier::Verify(std::string_view seriesId, std::string_view count,
                             std::string_view transactionId, std::string_view receipt) const {
  if (transactionId.empty() || receipt.empty()) {
    throw Refusal(403, fmt::format("Draws of the series \"{}\" are bought at the app store: send "
                                   "the purchase's transaction_id and receipt.",
                                   seriesId));
  }
  // With exceptions turned off, text that is not JSON yields a discarded value, which is not an
  // object and so is refused below.
  nlohmann::json outer = nlohmann::json::parse(receipt, nullptr, false);
  if (!outer.is_object() || !outer.contains("payload") || !outer["payload"].is_string() ||
      !outer.contains("signature") || !outer["signature"].is_string()) {
    throw NotTheStores("it is not a signed payload");
  }
  const std::string payloadText = outer["payload"].get<std::string>();
  if (!SignatureHolds(payloadText, outer["signature"].get<std::string>())) {
    throw NotTheStores("its signature does not verify");
  }
  nlohmann::json payload = nlohmann::json::parse(payloadText, nullptr, false);
  // Gives an empty string for a field that is missing or not a string, and for a payload that is
  // not a JSON object, so the comparisons below fail instead of throwing a JSON error.
  auto text = [&payload](const char* key) {
    return payload.is_object() && payload.contains(key) && payload[key].is_string()
               ? payload[key].get<std::string>()
               : std::string();
  };
  const std::string store = text("store");
  const std::string product = text("product_id");
  const Pack* bought = nullptr;
  for (const Pack& pack : kPacks) {
    if (store == pack.store && product == pack.productId) bought = &pack;
  }
  if (!bought || seriesId != bought->seriesId) {
    throw Refusal(403, fmt::format("The receipt is for \"{}\" at \"{}\", which buys no draws of "
                                   "the series \"{}\".",
                                   product, store, seriesId));
  }
  // transactionId was found non-empty at the top, so a payload without a transaction_id cannot
  // match here.
  if (text("transaction_id") != transactionId) {
    throw Refusal(403, "The receipt is for another transaction than the one sent.");
  }
  // Compared as text: for a pack of 4 only "4" passes, while "04" and "+4" are refused.
  if (count != std::to_string(bought->cards)) {
    throw Refusal(400, fmt::format("The receipt pays for {} cards; count must be {}.",
                                   bought->cards, bought->cards));
  }
}

}  // namespace Corvel::Server
