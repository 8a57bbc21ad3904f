#pragma once

// The addresses pupils open: the server's own network addresses when it listens on all of them,
// else the one it listens on.

#include <string>
#include <vector>

namespace numora {

// The IPv4 addresses of this computer's network interfaces that are up, loopback left out.
std::vector<std::string> LocalIpv4Addresses();

// "http://ADDR:PORT/" for each address pupils can open; "localhost" when listening on all
// interfaces of a computer without a network.
std::vector<std::string> PupilUrls(const std::string& host, int port);

}  // namespace numora
