/*
 * Lists this computer's IPv4 addresses that are up and not loopback, and turns them, or the single
 * address the server listens on, into the URLs pupils open. LocalIpv4Addresses reads the Windows
 * adapter list or the POSIX interface list, depending on the build, and returns the addresses
 * sorted with duplicates removed. PupilUrls calls it only when the host is a wildcard address; any
 * other host is used as given.
 */
#include "server/addresses.h"

#include <algorithm>

#ifdef _WIN32
#include <winsock2.h>
// winsock2.h before the helper headers, which use its types.
#include <iphlpapi.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#endif

namespace numora {

std::vector<std::string> LocalIpv4Addresses() {
  std::vector<std::string> found;
#ifdef _WIN32
  // The first call starts with a 16 KiB buffer. On ERROR_BUFFER_OVERFLOW it writes the size it
  // needs into size, so the buffer is grown and the second call is made. The second call runs in
  // every case, and any failure of it returns an empty list.
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer(size);
  auto* adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
  const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  if (GetAdaptersAddresses(AF_INET, flags, nullptr, adapters, &size) == ERROR_BUFFER_OVERFLOW) {
    buffer.resize(size);
    adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
  }
  if (GetAdaptersAddresses(AF_INET, flags, nullptr, adapters, &size) != NO_ERROR) {
    return found;
  }
  for (IP_ADAPTER_ADDRESSES* a = adapters; a != nullptr; a = a->Next) {
    // Adapters that are down, and the loopback adapter, are skipped. Only AF_INET was requested,
    // so each unicast address can be read as a sockaddr_in.
    if (a->OperStatus != IfOperStatusUp || a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) {
      continue;
    }
    for (IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
      char text[INET_ADDRSTRLEN] = {};
      const auto* in = reinterpret_cast<const sockaddr_in*>(u->Address.lpSockaddr);
      if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) {
        found.emplace_back(text);
      }
    }
  }
#else
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    return found;
  }
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    // Entries with no address, a non-IPv4 address, a down interface or the loopback flag are
    // skipped.
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET ||
        (a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) {
      continue;
    }
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) {
      found.emplace_back(text);
    }
  }
  freeifaddrs(list);
#endif
  // An address seen on two interfaces appears once, and the order stays the same between calls.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::vector<std::string> PupilUrls(const std::string& host, int port) {
  std::vector<std::string> hosts;
  // For "::" only IPv4 addresses are listed as well. A computer with none of them gets
  // "localhost".
  if (host == "0.0.0.0" || host == "::") {
    hosts = LocalIpv4Addresses();
    if (hosts.empty()) {
      hosts.emplace_back("localhost");
    }
  } else {
    hosts.push_back(host.find(':') != std::string::npos ? "[" + host + "]" : host);
  }
  std::vector<std::string> urls;
  urls.reserve(hosts.size());
  for (const std::string& h : hosts) {
    urls.push_back("http://" + h + ":" + std::to_string(port) + "/");
  }
  return urls;
}

}  // namespace numora
