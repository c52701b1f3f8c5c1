/*
 * Answers from a process-wide override when one is set, and otherwise from a fresh scan of the
 * interface list.
 */
#include "platform/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace Platform {

namespace {

std::optional<bool>& OverrideValue() {
  static std::optional<bool> value;
  return value;
}

}  // namespace

bool Reachability::IsReachable() {
  if (OverrideValue()) return *OverrideValue();
  return QueryDevice();
}

void Reachability::SetOverride(std::optional<bool> reachable) {
  OverrideValue() = reachable;
}

std::optional<bool> Reachability::Override() {
  return OverrideValue();
}

bool Reachability::QueryDevice() {
  ifaddrs* list = nullptr;
  // A failed listing counts as unreachable, and there is no list to free yet.
  if (getifaddrs(&list) != 0) return false;
  bool reachable = false;
  for (ifaddrs* entry = list; entry && !reachable; entry = entry->ifa_next) {
    // An entry may carry no address, so this check must precede reading sa_family.
    if (!entry->ifa_addr) continue;
    const int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = entry->ifa_flags;
    reachable = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return reachable;
}

}  // namespace Platform
