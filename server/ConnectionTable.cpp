/*
 * Keeps a count per address and a list of unfinished handshakes behind one mutex. Each successful
 * Admit needs one matching Release, or the address stays charged for a slot it no longer uses.
 */
#include "server/ConnectionTable.h"

namespace Corvel::Server {

bool ConnectionTable::Admit(const boost::asio::ip::address& address) {
  std::lock_guard lock(mutex_);
  auto& count = byAddress_[address];
  if (count >= perAddress_) return false;
  ++count;
  return true;
}

void ConnectionTable::Release(const boost::asio::ip::address& address) {
  std::lock_guard lock(mutex_);
  auto found = byAddress_.find(address);
  if (found == byAddress_.end()) return;
  // Dropping a zero count keeps the map from growing with each address ever seen.
  if (--found->second == 0) byAddress_.erase(found);
}

void ConnectionTable::AddHandshaking(std::uint64_t id, std::weak_ptr<HttpConnection> connection) {
  std::lock_guard lock(mutex_);
  handshaking_.emplace(id, std::move(connection));
}

void ConnectionTable::RemoveHandshaking(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  handshaking_.erase(id);
}

std::shared_ptr<HttpConnection> ConnectionTable::TakeOldestHandshaking() {
  std::lock_guard lock(mutex_);
  while (!handshaking_.empty()) {
    // The smallest id counts as the oldest; entries whose connection is already gone are dropped
    // and skipped.
    auto oldest = handshaking_.begin()->second.lock();
    handshaking_.erase(handshaking_.begin());
    if (oldest) return oldest;
  }
  return nullptr;
}

}  // namespace Corvel::Server
