#pragma once
// How an HttpClient bounds its waiting and whom it trusts. The defaults are what the app uses;
// tests shrink them.
//
// Why these values (a phone on a poor mobile network is the case that matters):
// - connectTimeout 15 s: covers the name lookup, the TCP handshake and the TLS handshake. On a
//   congested 3G link one round trip can take a second or more, and a fresh HTTPS connection
//   needs four or five of them, plus a lost SYN is retried after 1 s and then 3 s. 15 s lets that
//   through and still tells the user within a bearable time that the server cannot be reached.
// - stallTimeout 30 s: ends a transfer that has received no byte for that long (a dead
//   connection after a cell hand-over looks exactly like this: no error, just silence). It counts
//   from the send, and every byte received (or sent) starts it again. It is not a limit on the
//   whole transfer, so a slow but moving picture download is never cut off. Keep it longer than
//   connectTimeout, or a slow handshake is ended as a stall.
// - lowSpeedLimit 100 bytes/s over lowSpeedTime 30 s: ends a transfer that still moves, but
//   slower than that for that long. A server (or a broken middlebox) that trickles a byte now and
//   then restarts the stall time-out at every byte and would otherwise hold a screen for ever.
//   100 bytes/s is far below even a poor 2G link (several KB/s), so a slow but working network
//   never meets it. libcurl measures it on the real clock in whole seconds, not on `clock`; the
//   request then fails with libcurl's "Operation too slow. Less than 100 bytes/sec transferred
//   the last 30 seconds".
// - maxBodyBytes 32 MiB: the largest answers are the card list (about 5 MB for 10,000 cards) and
//   card pictures (well under 2 MB); the cap keeps a broken or hostile server from filling the
//   phone's memory.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace Platform {

struct HttpClientOptions {
  std::chrono::milliseconds connectTimeout{15'000};
  std::chrono::milliseconds stallTimeout{30'000};
  // Bytes per second, in either direction; both must be above 0.
  long lowSpeedLimit = 100;
  std::chrono::seconds lowSpeedTime{30};
  std::size_t maxBodyBytes = 32u * 1024u * 1024u;
  // Extra CA certificate(s) to trust besides the system's, PEM; empty for the system's only.
  std::string caFile;
  // The system's CA bundle, PEM; empty for the one libcurl was built with. Only tests and
  // unusual installs set it.
  std::string systemCaFile;
  // The clock the stall time-out is measured on. Empty means std::chrono::steady_clock. It must be
  // a real clock in the app: the headless frame clock runs far faster than the network.
  std::function<std::chrono::steady_clock::time_point()> clock;
};

}  // namespace Platform
