#pragma once
// Who holds the server's connection slots: a count per client address, so that one address
// cannot take them all, and the connections still waiting for their TLS handshake, oldest first,
// so that a full table can make room by closing the oldest of those rather than refusing a
// client that would complete its handshake. Used by the accepting thread and by every network
// thread (a connection leaves from its own): each call takes the table's lock, none blocks on
// anything else.
#include <boost/asio/ip/address.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace Corvel::Server {

class HttpConnection;

class ConnectionTable {
 public:
  explicit ConnectionTable(std::size_t perAddress) : perAddress_(perAddress) {}

  // Counts a new connection from `address`; false (and nothing counted) when that address holds
  // its limit already.
  bool Admit(const boost::asio::ip::address& address);
  void Release(const boost::asio::ip::address& address);

  // A connection that has not finished its handshake, under a number that grows with age.
  void AddHandshaking(std::uint64_t id, std::weak_ptr<HttpConnection> connection);
  void RemoveHandshaking(std::uint64_t id);
  // Takes the oldest connection still in its handshake off the list; null when there is none.
  std::shared_ptr<HttpConnection> TakeOldestHandshaking();

 private:
  std::mutex mutex_;
  std::size_t perAddress_;
  std::map<boost::asio::ip::address, std::size_t> byAddress_;
  std::map<std::uint64_t, std::weak_ptr<HttpConnection>> handshaking_;
};

}  // namespace Corvel::Server
