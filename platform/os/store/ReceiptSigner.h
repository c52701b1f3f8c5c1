#pragma once
// Signs the sandbox store's receipts with the store's own Ed25519 key, as a real store signs
// its purchase receipts, so a server can tell a receipt the store made from one made up.
//
// A receipt is JSON text with two members: "payload", the text that is signed (itself JSON with
// "store", "transaction_id" and "product_id", the store's id of the product), and "signature",
// the Ed25519 signature of the payload's bytes in base64. A verifier checks the signature over
// "payload" exactly as it stands and reads the purchase from it, never from anything beside it.
//
// Hazard: the private key is the sandbox's alone (it stands in for the store's servers). Without
// a usable key the receipts carry an empty signature, which every verifier refuses. A key file in
// the plain form `openssl genpkey` writes is checked when read and becomes an OpenSSL key at the
// first signature (OpenSSL's start-up is kept off the app's start): sign from one thread only.
#include <memory>
#include <string>

namespace Platform {

class ReceiptSigner {
 public:
  // No key: receipts are made unsigned.
  ReceiptSigner();
  // Reads a PEM private key (Ed25519). Throws std::runtime_error naming the file and what to do
  // when it cannot be read or is not an Ed25519 key.
  static ReceiptSigner FromFile(const std::string& pemFile);
  ~ReceiptSigner();
  ReceiptSigner(ReceiptSigner&&) noexcept;
  ReceiptSigner& operator=(ReceiptSigner&&) noexcept;

  bool HasKey() const { return key_ != nullptr; }
  // The receipt text for one purchase.
  std::string Receipt(const std::string& store, const std::string& transactionId,
                      const std::string& storeProductId) const;
  // The base64 Ed25519 signature of `bytes`; empty without a key.
  std::string Sign(const std::string& bytes) const;

 private:
  struct Key;
  std::unique_ptr<Key> key_;
};

}  // namespace Platform
