// Reachability::QueryDevice on a desktop: some interface other than the loopback is up, running
// and has an address (the browser build asks navigator.onLine instead).
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "platform/net/Reachability.h"

namespace Platform {

bool Reachability::QueryDevice() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool reachable = false;
  for (ifaddrs* entry = list; entry && !reachable; entry = entry->ifa_next) {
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
