#pragma once
// Checks the app-store receipts that pay for draws of the series sold at the stores (the "rare"
// packs of 1, 4 and 7 cards): the store's Ed25519 signature over the receipt's payload (the
// store's public key is read from a PEM file at start), the product the payload names (one of
// the packs, at the store that signed it), that the draw asks for exactly the pack's cards, and
// that the request names the receipt's own transaction. Only the signed payload is believed;
// nothing beside it in the receipt is read.
//
// A receipt is JSON: {"payload": "<JSON text>", "signature": "<base64>"}, the payload holding
// "store", "transaction_id" and "product_id" (the store's id of the product).
//
// Thread-safe after construction: every check uses its own OpenSSL context.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Corvel::Server {

class ReceiptVerifier {
 public:
  // Reads the store's public key. Throws std::runtime_error naming the file and the flag when
  // it cannot be read or is not an Ed25519 public key in PEM.
  static ReceiptVerifier FromFile(const std::filesystem::path& publicKeyPem);
  ~ReceiptVerifier();
  ReceiptVerifier(ReceiptVerifier&&) noexcept;
  ReceiptVerifier& operator=(ReceiptVerifier&&) noexcept;

  // Whether draws of this series are paid at a store (and need a receipt).
  static bool IsSold(std::string_view seriesId);
  // Checks the receipt for a draw of `count` cards of `seriesId`, sent with `transactionId`.
  // Throws Refusal: 403 when the request carries no receipt, the receipt is not the store's
  // (unreadable, unsigned, signed by another key, altered), names a product that buys no draws
  // of the series or another transaction; 400 when the count is not the pack's.
  void Verify(std::string_view seriesId, std::string_view count, std::string_view transactionId,
              std::string_view receipt) const;

 private:
  struct Key;
  explicit ReceiptVerifier(std::unique_ptr<Key> key);
  bool SignatureHolds(const std::string& payload, const std::string& base64) const;

  std::unique_ptr<Key> key_;
};

}  // namespace Corvel::Server
