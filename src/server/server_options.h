#pragma once

// The command line of numora-server: the program folder of the installation whose pupils it
// serves, and the address and port it listens on.

#include <string>
#include <vector>

#include "core/platform/result.h"

namespace numora {

inline constexpr const char* kAllInterfaces = "0.0.0.0";
inline constexpr int kDefaultPort = 8080;

struct ServerOptions {
  std::string programFolder;  // ends with the native separator
  std::string host = kAllInterfaces;
  int port = kDefaultPort;  // 0: a free port the system picks
  bool help = false;
};

// Reads the arguments after the program's name: --program-folder DIR (required) and
// --listen ADDR:PORT ("[ADDR]:PORT" for IPv6), each once, as "--name value" or "--name=value";
// --help alone. Anything else is refused with a Japanese message (kRefused).
Result<ServerOptions> ParseServerOptions(const std::vector<std::string>& args);

// The usage text --help prints and a refusal is followed by.
std::string ServerUsage();

}  // namespace numora
