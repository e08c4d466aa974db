/*
 * Reads the command line from left to right into a TOptions, and stops at the first argument it
 * cannot take, returning a line of text instead. Flags are settled first; for the other options a
 * value is found after the equals sign or in the next argument, then checked in the option's own
 * branch. A repeated option keeps its last value. Whether the host is an address and the page a
 * folder is left to main.
 */
#include "server/options.h"

#include <charconv>
#include <string_view>

#include "server/entropy.h"

namespace server {

// The defaults are written out by hand here and must match the initial values in TOptions.
const char* const Usage =
    "Usage: quorvane-server [--host ADDR] [--port N] [--page DIR]\n"
    "                       [--code-prefix P] [--proxy-protocol]\n"
    "Serves the browser page's files and its online tables on one port.\n"
    "\n"
    "  --host ADDR  the address to listen on (default 127.0.0.1; 0.0.0.0 for\n"
    "               every network this machine is on)\n"
    "  --port N     the port, 0 to 65535 (default 8000; 0 picks a free one)\n"
    "  --page DIR   the page's folder (build/web/page); without it, tables only\n"
    "  --code-prefix P\n"
    "               one or two letters (a-z but l and o, 2-9) that begin every\n"
    "               table code of this process, so that a proxy in front of\n"
    "               several processes sends each table's sockets here\n"
    "  --proxy-protocol\n"
    "               every connection begins with a PROXY protocol v2 header\n"
    "               naming the client (HAProxy's send-proxy-v2); only for an\n"
    "               address that nothing but the proxy reaches\n"
    "  --help       this text\n";

std::variant<TOptions, std::string> ParseOptions(int argc, const char* const* argv) {
  TOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    bool hasValue = false;
    // --port=80 splits at the first equals sign, so a value may contain another. hasValue tells
    // --page= with nothing after it, which is refused, from --page, which takes the next argument.
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasValue = true;
    }
    const bool takesValue =
        arg == "--host" || arg == "--port" || arg == "--page" || arg == "--code-prefix";
    // Parsing goes on, so a wrong option after --help still gives an error.
    if (arg == "--help" && !hasValue) {
      options.Help = true;
      continue;
    }
    if (arg == "--proxy-protocol" && !hasValue) {
      options.ProxyProtocol = true;
      continue;
    }
    if (!takesValue) return "unknown option \"" + std::string(argv[i]) + "\" (see --help)";
    if (!hasValue) {
      if (i + 1 >= argc) return std::string(arg) + " needs a value (see --help)";
      value = argv[++i];
    }
    if (arg == "--host") {
      if (value.empty()) return "--host needs an address, such as 127.0.0.1 or 0.0.0.0";
      options.Host = value;
    } else if (arg == "--code-prefix") {
      if (!ValidPrefix(value))
        return "--code-prefix needs one or two of the letters a-z but l and o, or 2-9, not \"" +
               std::string(value) + "\"";
      options.CodePrefix = value;
    } else if (arg == "--page") {
      if (value.empty()) return "--page needs a folder";
      options.Page = value;
    } else {
      unsigned port = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
      // The end test refuses 80x. 70000 parses but is out of range, and the cast below would turn
      // it into 4464.
      if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
          port > 65535)
        return "--port needs a number from 0 to 65535, not \"" + std::string(value) + "\"";
      options.Port = static_cast<uint16_t>(port);
    }
  }
  return options;
}

}  // namespace server
