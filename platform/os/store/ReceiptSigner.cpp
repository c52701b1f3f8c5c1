#include "platform/os/store/ReceiptSigner.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace Platform {

struct ReceiptSigner::Key {
  // Made from `seed` at the first signature when the file held the plain form (see FromFile).
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey{nullptr, &EVP_PKEY_free};
  std::array<unsigned char, 32> seed{};
  ~Key() { OPENSSL_cleanse(seed.data(), seed.size()); }
};

ReceiptSigner::ReceiptSigner() = default;
ReceiptSigner::~ReceiptSigner() = default;
ReceiptSigner::ReceiptSigner(ReceiptSigner&&) noexcept = default;
ReceiptSigner& ReceiptSigner::operator=(ReceiptSigner&&) noexcept = default;

namespace {

// The one DER form of an Ed25519 private key in PKCS #8 without the optional public key (what
// `openssl genpkey -algorithm ed25519` writes): this prefix, then the 32-byte seed.
constexpr unsigned char kEd25519Prefix[] = {0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06,
                                            0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20};

// The seed of a PEM text holding exactly that form; false for any other text. OpenSSL's general
// PEM reader first sets up its decoders and reads its configuration, and even a key made from
// its raw bytes starts OpenSSL's providers: more than a millisecond of start-up for a key that
// signs nothing until the first purchase. So the plain form is checked here without OpenSSL and
// made into a key at the first signature.
bool PlainEd25519Seed(const std::string& pem, std::array<unsigned char, 32>& seed) {
  constexpr std::string_view kBegin = "-----BEGIN PRIVATE KEY-----";
  constexpr std::string_view kEnd = "-----END PRIVATE KEY-----";
  std::string_view text = pem;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  if (!text.starts_with(kBegin) || !text.ends_with(kEnd)) return false;
  text = text.substr(kBegin.size(), text.size() - kBegin.size() - kEnd.size());
  std::string base64;
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) base64 += c;
  }
  if (base64.size() != 64) return false;  // 48 bytes, no padding
  unsigned char der[48];
  const bool plain =
      EVP_DecodeBlock(der, reinterpret_cast<const unsigned char*>(base64.data()), 64) == 48 &&
      std::equal(std::begin(kEd25519Prefix), std::end(kEd25519Prefix), der);
  if (plain) std::copy_n(der + sizeof(kEd25519Prefix), seed.size(), seed.begin());
  OPENSSL_cleanse(der, sizeof(der));
  OPENSSL_cleanse(base64.data(), base64.size());
  return plain;
}

}  // namespace

ReceiptSigner ReceiptSigner::FromFile(const std::string& pemFile) {
  std::ifstream file(pemFile, std::ios::binary);
  if (!file) {
    throw std::runtime_error("cannot read the store's signing key " + pemFile +
                             "; give --store-key the sandbox's PEM private key");
  }
  std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ReceiptSigner signer;
  signer.key_ = std::make_unique<Key>();
  if (PlainEd25519Seed(pem, signer.key_->seed)) {
    OPENSSL_cleanse(pem.data(), pem.size());
    return signer;
  }
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())),
                                                &BIO_free);
  EVP_PKEY* pkey = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
  OPENSSL_cleanse(pem.data(), pem.size());
  if (!pkey || EVP_PKEY_id(pkey) != EVP_PKEY_ED25519) {
    EVP_PKEY_free(pkey);
    throw std::runtime_error("the store's signing key " + pemFile +
                             " is not an Ed25519 private key in PEM; make one with "
                             "`openssl genpkey -algorithm ed25519`");
  }
  signer.key_->pkey.reset(pkey);
  return signer;
}

std::string ReceiptSigner::Sign(const std::string& bytes) const {
  if (!key_) return "";
  if (!key_->pkey) {
    key_->pkey.reset(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, key_->seed.data(),
                                                  key_->seed.size()));
    if (!key_->pkey) {
      throw std::runtime_error("OpenSSL could not make the store's Ed25519 key; check the libssl "
                               "install");
    }
  }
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
