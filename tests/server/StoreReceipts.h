#pragma once
// Receipts of app-store purchases as the sandbox store makes them (a payload signed with the
// store's Ed25519 key, config/sandbox-store-key.pem), and forgeries signed with a key of their
// own, for the server's paid draws. The query helper appends them as the client does.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/text/PercentEncoding.h"

namespace Corvel::Server::Testing {

using PrivateKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// The sandbox store's own signing key.
inline PrivateKey SandboxStoreKey() {
  const std::string path = CORVEL_SOURCE_DIR "/config/sandbox-store-key.pem";
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"),
                                                          &std::fclose);
  if (!file) throw std::runtime_error("cannot read " + path);
  PrivateKey key(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  if (!key) throw std::runtime_error(path + " is not a private key");
  return key;
}

// A fresh Ed25519 key that no store has.
inline PrivateKey ForgersKey() {
  return PrivateKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
}

inline std::string SignBase64(EVP_PKEY* key, const std::string& text) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  std::size_t length = 64;
  std::vector<unsigned char> signature(length);
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) != 1 ||
      EVP_DigestSign(context.get(), signature.data(), &length, data, text.size()) != 1) {
    throw std::runtime_error("OpenSSL could not sign");
  }
  std::string base64(4 * ((length + 2) / 3), '\0');
  base64.resize(
      static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                               signature.data(), static_cast<int>(length))));
  return base64;
}

// A receipt whose signed payload is `payload` as it stands.
inline std::string ReceiptOf(const std::string& payload, EVP_PKEY* key) {
  return nlohmann::json{{"payload", payload}, {"signature", SignBase64(key, payload)}}.dump();
}

inline std::string Receipt(const std::string& transactionId, const std::string& productId,
                           EVP_PKEY* key, const std::string& store = "GooglePlay") {
  const std::string payload = nlohmann::json{
      {"store", store},
      {"transaction_id", transactionId},
      {"product_id", productId}}.dump();
  return ReceiptOf(payload, key);
}

inline std::string NewTransactionId() {
  static std::mt19937_64 random{std::random_device{}()};
  return "tx-" + std::to_string(random());
}

// The Google Play product of the rare pack of `cards` cards.
inline std::string RarePack(int cards) {
  return "com.tolvarin.and.rare." + std::to_string(cards) + "mai";
}

// "&transaction_id=...&receipt=..." as the client appends them to a paid draw.
inline std::string PaidQuery(const std::string& transactionId, const std::string& receipt) {
  return "&transaction_id=" + Platform::Text::PercentEncode(transactionId) +
         "&receipt=" + Platform::Text::PercentEncode(receipt);
}

}  // namespace Corvel::Server::Testing
