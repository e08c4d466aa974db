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
  bool Help = false;
  TLimits Limits;
};

extern const char* const Usage;

// The options, or what is wrong with them in one line.
std::variant<TOptions, std::string> ParseOptions(int argc, const char* const* argv);

}  // namespace server
