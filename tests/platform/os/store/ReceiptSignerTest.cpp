// The store's signing key read from PEM files as `openssl genpkey` and other tools write them:
// each Ed25519 form signs what the public key verifies, and every other key or text is refused
// with a message naming the file.
#include <gmock/gmock.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/store/ReceiptSigner.h"
#include "tests/support/TempDirectory.h"

namespace {

using Platform::ReceiptSigner;
using ::testing::HasSubstr;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

Key Generate(const char* type) {
  return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, type), &EVP_PKEY_free);
}
Key GenerateRsa() {
  return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", std::size_t(2048)), &EVP_PKEY_free);
}

std::string Pem(EVP_PKEY* key) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, std::size_t(length));
}

// The PEM with its base64 wrapped at `columns`.
std::string Rewrapped(const std::string& pem, std::size_t columns) {
  const std::string begin = "-----BEGIN PRIVATE KEY-----\n", end = "-----END PRIVATE KEY-----\n";
  std::string base64;
  for (char c : pem.substr(begin.size(), pem.size() - begin.size() - end.size())) {
    if (c != '\n') base64 += c;
  }
  std::string out = begin;
  for (std::size_t i = 0; i < base64.size(); i += columns) out += base64.substr(i, columns) + "\n";
  return out + end;
}

bool Verifies(EVP_PKEY* key, const std::string& bytes, const std::string& base64) {
  std::vector<unsigned char> raw(base64.size());
  const int length = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                                     int(base64.size()));
  if (length < 64) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  return EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key) == 1 &&
         EVP_DigestVerify(context.get(), raw.data(), 64,
                          reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
}

class ReceiptSignerTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  Corvel::Testing::TempDirectory dir{"signer"};
};

TEST_F(ReceiptSignerTest, EveryPemFormOfAnEd25519KeySignsWhatItsPublicKeyVerifies) {
  Key key = Generate("ED25519");
  ASSERT_TRUE(key);
  const std::string pem = Pem(key.get());
  std::string crlf;
  for (char c : pem) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"as openssl genpkey writes it", pem},
      {"with CRLF line ends", crlf},
      {"with blank lines after it", pem + "\n\n"},
      {"wrapped at 32 columns", Rewrapped(pem, 32)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<ReceiptSigner> read;
    EXPECT_NO_THROW(read = ReceiptSigner::FromFile(Write("key.pem", c.text)));
    if (!read) continue;
    const ReceiptSigner& signer = *read;
    EXPECT_TRUE(signer.HasKey()) << c.what;
    const std::string bytes = std::string("payload of ") + c.what;
    EXPECT_TRUE(Verifies(key.get(), bytes, signer.Sign(bytes))) << c.what;
    EXPECT_FALSE(Verifies(key.get(), bytes + ".", signer.Sign(bytes))) << c.what;
  }
}

TEST_F(ReceiptSignerTest, OtherKeysAndTextsAreRefusedNamingTheFile) {
  // An X25519 key's PEM is exactly as long as an Ed25519 one and differs only in its algorithm.
  Key x25519 = Generate("X25519");
  Key rsa = GenerateRsa();
  ASSERT_TRUE(x25519 && rsa);
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"an X25519 key", Pem(x25519.get())},
      {"an RSA key", Pem(rsa.get())},
      {"text that is no PEM", "not a key\n"},
      {"a PEM block with broken base64",
       "-----BEGIN PRIVATE KEY-----\n!!!!CAQAwBQYDK2VwBCIEINHAZd/jgufvrWUNmDXJNDj+eLTOXUThBOZTxxgZK9mC\n"
       "-----END PRIVATE KEY-----\n"},
      {"an empty file", ""},
  };
  for (const Case& c : cases) {
    const std::string path = Write("other.pem", c.text);
    try {
      ReceiptSigner::FromFile(path);
      ADD_FAILURE() << c.what << " was taken as a signing key";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), HasSubstr(path)) << c.what;
      EXPECT_THAT(e.what(), HasSubstr("not an Ed25519 private key")) << c.what;
    }
  }
  EXPECT_THROW(ReceiptSigner::FromFile(dir / "missing.pem"), std::runtime_error);
}

}  // namespace
