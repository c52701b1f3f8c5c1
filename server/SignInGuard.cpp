/*
 * Makes and checks the session cookie and the form token that together guard a sign-in post. Token
 * writes the issue time in clear and appends a MAC over it and the other inputs; Check reads the
 * time back, recomputes the MAC and compares. Both must therefore be given the same purpose,
 * session and access token, and use the same key.
 */
#include "server/SignInGuard.h"

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>

namespace Corvel::Server {

namespace {

// Writes the high four bits first, in lowercase: the byte 0xa7 becomes "a7". The constructor and
// IsSession accept lowercase only, so the digits here must stay so.
std::string Hex(const unsigned char* bytes, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    text.push_back(digits[bytes[i] >> 4]);
    text.push_back(digits[bytes[i] & 15]);
  }
  return text;
}

long long Seconds(std::chrono::system_clock::time_point now) {
  return std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
}

}  // namespace

SignInGuard::SignInGuard(std::string_view hexKey) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  // The length is tested first, which keeps the pair indexing below within the text. Each pair
  // makes one byte: "1f" is 1 * 16 + 15 = 31.
  if (hexKey.size() != 2 * sizeof key_)
    throw std::runtime_error("the stored sign-in form key is damaged; delete it from server_keys");
  for (std::size_t i = 0; i < sizeof key_; ++i) {
    int high = digit(hexKey[2 * i]);
    int low = digit(hexKey[2 * i + 1]);
    if (high < 0 || low < 0)
      throw std::runtime_error(
          "the stored sign-in form key is damaged; delete it from server_keys");
    key_[i] = static_cast<unsigned char>(high * 16 + low);
  }
}

std::string SignInGuard::NewKey() {
  // 32 bytes become the 64 digits the constructor asks for.
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1)
    throw std::runtime_error("cannot make the sign-in form key: no random numbers");
  return Hex(bytes, sizeof bytes);
}

std::string SignInGuard::NewSession() {
  // 16 bytes become 32 digits, the length IsSession tests; change the two together.
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1)
    throw std::runtime_error("cannot make a sign-in session: no random numbers");
  return Hex(bytes, sizeof bytes);
}

bool SignInGuard::IsSession(std::string_view session) {
  if (session.size() != 32) return false;
  for (char c : session) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Puts the session in unescaped, so it should come from NewSession or have passed IsSession.
std::string SignInGuard::CookieFor(const std::string& session) {
  return fmt::format("{}={}; Path=/auth/; Max-Age={}; Secure; HttpOnly; SameSite=Strict", kCookie,
                     session, kLifetime.count());
}

std::string SignInGuard::SessionIn(std::string_view header) {
  std::string_view name(kCookie);
  while (!header.empty()) {
    auto end = header.find(';');
    auto pair = header.substr(0, end);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    // The "=" right after the name keeps a longer name, such as corvel_signin2, from matching. A
    // matching cookie with a malformed value is passed over and the search goes on.
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name &&
        pair[name.size()] == '=') {
      auto value = pair.substr(name.size() + 1);
      if (IsSession(value)) return std::string(value);
    }
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return {};
}

std::string SignInGuard::Mac(std::string_view purpose, std::string_view session,
                             std::string_view accessToken, long long issued) const {
  // The line breaks keep neighbouring fields apart, so "ab" with "c" does not give the same
  // message as "a" with "bc". Changing this layout makes the tokens in open forms fail.
  std::string message = fmt::format("{}\n{}\n{}\n{}", purpose, session, accessToken, issued);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  HMAC(EVP_sha256(), key_, sizeof key_, reinterpret_cast<const unsigned char*>(message.data()),
       message.size(), mac, &size);
  return Hex(mac, size);
}

std::string SignInGuard::Token(std::string_view purpose, std::string_view session,
                               std::string_view accessToken,
                               std::chrono::system_clock::time_point now) const {
  long long issued = Seconds(now);
  return fmt::format("{}.{}", issued, Mac(purpose, session, accessToken, issued));
}

bool SignInGuard::Check(std::string_view token, std::string_view purpose, std::string_view session,
                        std::string_view accessToken,
                        std::chrono::system_clock::time_point now) const {
  if (!IsSession(session)) return false;
  auto dot = token.find('.');
  if (dot == std::string_view::npos) return false;
  long long issued = 0;
  auto [end, ec] = std::from_chars(token.data(), token.data() + dot, issued);
  if (ec != std::errc() || end != token.data() + dot) return false;
  // At 900 seconds a token still passes, at 901 it does not. A negative age means an issue time
  // ahead of this clock, so servers sharing the key need clocks that agree.
  long long age = Seconds(now) - issued;
  if (age < 0 || age > kLifetime.count()) return false;
  std::string expected = Mac(purpose, session, accessToken, issued);
  auto given = token.substr(dot + 1);
  // CRYPTO_memcmp reads the same number of bytes from both sides, so the sizes must match first.
  // Its time does not depend on where the texts differ, which an ordinary comparison would reveal.
  return given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace Corvel::Server
