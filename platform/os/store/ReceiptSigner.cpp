#include "platform/os/store/ReceiptSigner.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace Platform {

struct ReceiptSigner::Key {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey{nullptr, &EVP_PKEY_free};
};

ReceiptSigner::ReceiptSigner() = default;
ReceiptSigner::~ReceiptSigner() = default;
ReceiptSigner::ReceiptSigner(ReceiptSigner&&) noexcept = default;
ReceiptSigner& ReceiptSigner::operator=(ReceiptSigner&&) noexcept = default;

ReceiptSigner ReceiptSigner::FromFile(const std::string& pemFile) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(pemFile.c_str(), "rb"),
                                                          &std::fclose);
  if (!file) {
    throw std::runtime_error("cannot read the store's signing key " + pemFile +
                             "; give --store-key the sandbox's PEM private key");
  }
  EVP_PKEY* pkey = PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr);
  if (!pkey || EVP_PKEY_id(pkey) != EVP_PKEY_ED25519) {
    EVP_PKEY_free(pkey);
    throw std::runtime_error("the store's signing key " + pemFile +
                             " is not an Ed25519 private key in PEM; make one with "
                             "`openssl genpkey -algorithm ed25519`");
  }
  ReceiptSigner signer;
  signer.key_ = std::make_unique<Key>();
  signer.key_->pkey.reset(pkey);
  return signer;
}

std::string ReceiptSigner::Sign(const std::string& bytes) const {
  if (!key_) return "";
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  std::size_t length = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (!context ||
      EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_->pkey.get()) != 1 ||
      EVP_DigestSign(context.get(), nullptr, &length, data, bytes.size()) != 1) {
    throw std::runtime_error("OpenSSL could not sign a receipt; check the libssl install");
  }
  std::vector<unsigned char> signature(length);
  if (EVP_DigestSign(context.get(), signature.data(), &length, data, bytes.size()) != 1) {
    throw std::runtime_error("OpenSSL could not sign a receipt; check the libssl install");
  }
  std::string base64(4 * ((length + 2) / 3), '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), signature.data(),
                                static_cast<int>(length));
  base64.resize(static_cast<std::size_t>(written));
  return base64;
}

std::string ReceiptSigner::Receipt(const std::string& store, const std::string& transactionId,
                                   const std::string& storeProductId) const {
  std::string payload = nlohmann::json{
      {"store", store},
      {"transaction_id", transactionId},
      {"product_id",
       storeProductId}}.dump();
  std::string signature = Sign(payload);
  return nlohmann::json{{"payload", payload}, {"signature", signature}}.dump();
}

}  // namespace Platform
