#pragma once

// The server's command line.
#include <cstdint>
#include <string>
#include <variant>

#include "server/limits.h"

namespace server {

struct TOptions {
  std::string Host = "127.0.0.1";
  uint16_t Port = 8000;  // 0: any free port, said on start
  std::string Page;      // the page's folder; empty: tables only
  // Behind a proxy (docs/online.md, "Several processes"): the letters every
  // table code of this process begins with, and whether every connection
  // opens with the proxy's PROXY protocol v2 header naming the client.
  std::string CodePrefix;
  bool ProxyProtocol = false;
  bool Help = false;
  TLimits Limits;
};

extern const char* const Usage;

// The options, or what is wrong with them in one line.
std::variant<TOptions, std::string> ParseOptions(int argc, const char* const* argv);

}  // namespace server
