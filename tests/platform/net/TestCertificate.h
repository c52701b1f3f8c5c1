/*
 * Builds the whole identity in the constructor, so an object that exists is already signed and its
 * accessors only read it. Key and certificate are made first, then the names, dates and public key
 * are filled in, then the extensions, and the signature comes last because it covers all of them.
 * The object owns both OpenSSL handles; the raw pointers it hands out are valid only while it
 * lives.
 */
#pragma once
// A throw-away TLS identity for test servers: a P-256 key and a self-signed certificate that is
// its own CA (so a client trusts it by taking the certificate as its CA file), valid from an hour
// ago for a day, for the given DNS names and IP addresses.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace NetTest {

class TestCertificate {
 public:
  TestCertificate(const std::vector<std::string>& dnsNames,
                  const std::vector<std::string>& ipAddresses)
      : key_(EVP_EC_gen("P-256"), &EVP_PKEY_free), cert_(X509_new(), &X509_free) {
    if (!key_ || !cert_) throw std::runtime_error("OpenSSL could not make a test key");
    // Shared by all instances in the process, so certificates with the same issuer name still
    // differ in serial number: 1000, then 1001.
    static std::atomic<long> serial{1000};
    X509* x = cert_.get();
    // X.509 counts versions from zero: 2 means version 3, the one that allows extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, key_.get());
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Corvel test server"), -1, -1,
                               0);
    X509_set_issuer_name(x, name);

    std::string san;
    auto addName = [&san](const char* kind, const std::string& value) {
      if (!san.empty()) san += ',';
      san.append(kind).append(value);
    };
    for (const std::string& dns : dnsNames) addName("DNS:", dns);
    for (const std::string& ip : ipAddresses) addName("IP:", ip);
    AddExtension(NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(NID_key_usage, "critical,digitalSignature,keyCertSign");
    AddExtension(NID_ext_key_usage, "serverAuth");
    // The hash is taken from the certificate's public key, so X509_set_pubkey must have run before
    // this.
    AddExtension(NID_subject_key_identifier, "hash");
    if (!san.empty()) AddExtension(NID_subject_alt_name, san);
    if (X509_sign(x, key_.get(), EVP_sha256()) == 0) {
      throw std::runtime_error("OpenSSL could not sign the test certificate");
    }
  }

  X509* Certificate() const { return cert_.get(); }
  EVP_PKEY* Key() const { return key_.get(); }

  std::string CertificatePem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_X509(bio.get(), cert_.get());
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    // The bytes belong to the BIO, so they are copied out before it is freed on return.
    return std::string(data, static_cast<std::size_t>(size));
  }

  void WriteCertificate(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out << CertificatePem();
    if (!out) throw std::runtime_error("cannot write the test certificate to " + path);
  }

 private:
  void AddExtension(int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Subject and issuer are the same certificate here, as it signs itself.
    X509V3_set_ctx(&ctx, cert_.get(), cert_.get(), nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) throw std::runtime_error("OpenSSL refused the test extension " + value);
    X509_add_ext(cert_.get(), ext, -1);
    // X509_add_ext stores a copy, so this one must still be freed.
    X509_EXTENSION_free(ext);
  }

  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
  std::unique_ptr<X509, decltype(&X509_free)> cert_;
};

}  // namespace NetTest
