#pragma once
// Makes the TLS material of a new server: a private certificate authority, and a server
// certificate for 127.0.0.1, ::1 and localhost signed by it (P-256 keys). Clients trust the CA
// certificate file. The CA's private key is never written: it exists only while signing, so the
// trusted CA file cannot be used to sign anything else later. The server key is written with
// owner-only permissions.
#include <filesystem>

namespace Corvel::Server {

class CertificateAuthority {
 public:
  struct Files {
    std::filesystem::path caCertificate;
    std::filesystem::path serverCertificate;  // server certificate followed by the CA's
    std::filesystem::path serverKey;
  };

  static Files PathsIn(const std::filesystem::path& folder);
  // Creates the three files unless all of them exist already.
  static Files EnsureIn(const std::filesystem::path& folder);
};

}  // namespace Corvel::Server
