/*
 * Builds a two-level certificate chain with OpenSSL in memory and stores it as three PEM files.
 * EnsureIn returns at once when all three files exist; otherwise it makes a CA key and a
 * self-signed CA certificate, then a server key and a certificate signed with the CA key. Nothing
 * is written until both signatures have succeeded. Failures go through Fail, which throws, so a
 * caller gets either the paths or an exception.
 */
#include "server/CertificateAuthority.h"

#include <fmt/format.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "server/PrivateFiles.h"

namespace Corvel::Server {

namespace {

// Lets unique_ptr release the key through OpenSSL's own function, so an exception from Fail does
// not leak it.
struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
  void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertPtr = std::unique_ptr<X509, CertDeleter>;

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(fmt::format("cannot make the TLS certificate: {} failed", what));
}

KeyPtr NewKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  if (!key) Fail("key generation");
  return key;
}

// The value is in OpenSSL's configuration syntax. The context names both certificates because
// "hash" is computed from the subject's public key and "keyid:always" is taken from the issuer's
// key identifier; both must be set before the extension that needs them.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) Fail("certificate extension");
  // X509_add_ext stores a copy at the end of the list (-1), so the original is still owned here
  // and must be freed.
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// Returns an unsigned certificate without an issuer. The caller sets the issuer, adds the
// extensions and signs last, because the signature covers all of them.
CertPtr NewCertificate(EVP_PKEY* key, const char* commonName, long days) {
  CertPtr cert(X509_new());
  if (!cert) Fail("certificate allocation");
  // X.509 counts versions from zero: 2 means version 3, the one that allows extensions.
  X509_set_version(cert.get(), 2);
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) Fail("serial number");
  // Leaves at most 127 random bits. The top bit is the sign in DER, so a set bit would need an
  // extra leading zero byte.
  serial[0] &= 0x7F;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
  BN_free(number);
  // Starting one hour in the past lets a client whose clock runs slightly behind accept a new
  // certificate.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Corvel reference server"), -1,
                             -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  return cert;
}

// The PEM text is made in memory and written by PrivateFiles: the key file exists only ever with
// its final mode.
void WritePem(const std::filesystem::path& file, const std::function<bool(BIO*)>& write,
              unsigned mode) {
  std::unique_ptr<BIO, decltype(&BIO_free)> memory(BIO_new(BIO_s_mem()), &BIO_free);
  if (!memory || !write(memory.get())) Fail("PEM encoding");
  char* data = nullptr;
  // The pointer leads into the BIO's own buffer, so the BIO must live until the write is done.
  long size = BIO_get_mem_data(memory.get(), &data);
  PrivateFiles::WriteAtomically(file, std::string_view(data, static_cast<std::size_t>(size)), mode);
}

}  // namespace

CertificateAuthority::Files CertificateAuthority::PathsIn(const std::filesystem::path& folder) {
  return Files{folder / "ca.pem", folder / "server-cert.pem", folder / "server-key.pem"};
}

CertificateAuthority::Files CertificateAuthority::EnsureIn(const std::filesystem::path& folder) {
  Files files = PathsIn(folder);
  // One missing file remakes the whole set: without the old CA key, a new server certificate could
  // not be signed by the old CA. Clients then need the new CA file.
  if (std::filesystem::exists(files.caCertificate) &&
      std::filesystem::exists(files.serverCertificate) &&
      std::filesystem::exists(files.serverKey)) {
    return files;
  }
  PrivateFiles::CreateFolder(folder);

  KeyPtr caKey = NewKey();
  CertPtr ca = NewCertificate(caKey.get(), "Corvel reference server local CA", 3650);
  X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
  // pathlen:0 lets this CA sign server certificates but no further CAs.
  AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
  AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  if (X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0) Fail("CA signing");

  KeyPtr serverKey = NewKey();
  CertPtr server = NewCertificate(serverKey.get(), "localhost", 825);
  X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
  AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
  AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  // Clients compare the host they connect to with this list, not with the CN, so a new host name
  // or address has to be added here.
  AddExtension(server.get(), ca.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
  AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
  if (X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0) Fail("server certificate signing");

  // In an empty folder, a stop between these writes leaves a file missing, so the next start makes
  // a complete new set.
  WritePem(
      files.serverKey,
      [&](BIO* out) {
        return PEM_write_bio_PrivateKey(out, serverKey.get(), nullptr, nullptr, 0, nullptr,
                                        nullptr) == 1;
      },
      0600);
  WritePem(
      files.serverCertificate,
      [&](BIO* out) {
        return PEM_write_bio_X509(out, server.get()) == 1 && PEM_write_bio_X509(out, ca.get()) == 1;
      },
      0644);
  WritePem(
      files.caCertificate, [&](BIO* out) { return PEM_write_bio_X509(out, ca.get()) == 1; }, 0644);
  return files;
}

}  // namespace Corvel::Server
