// quorvane-server: the browser page's files and its online tables on one
// port, every table in memory, one event loop.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <boost/asio/signal_set.hpp>
#include <cstdio>
#include <iostream>
#include <optional>
#include <variant>

#include "server/options.h"
#include "server/server.h"

namespace {

// Every connection is a descriptor: take what the system allows.
size_t RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  getrlimit(RLIMIT_NOFILE, &limit);
  return static_cast<size_t>(limit.rlim_cur);
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = server::ParseOptions(argc, argv);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "quorvane-server: " << *error << '\n';
    return 2;
  }
  server::TOptions options = std::get<server::TOptions>(parsed);
  if (options.Help) {
    std::cout << server::Usage;
    return 0;
  }
  struct stat st {};
  if (!options.Page.empty() && (::stat(options.Page.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
    std::cerr << "quorvane-server: --page " << options.Page << " is not a folder\n";
    return 2;
  }
  boost::system::error_code error;
  boost::asio::ip::make_address(options.Host, error);
  if (error) {
    std::cerr << "quorvane-server: --host needs an IP address such as 127.0.0.1 or 0.0.0.0, not \""
              << options.Host << "\"\n";
    return 2;
  }
  // A few descriptors stay for the files being served, and the room kept
  // for seats coming back must have its own.
  const size_t descriptors = RaiseDescriptorLimit();
  const size_t kept = 64 + options.Limits.ReservedForRejoin;
  if (descriptors > 2 * kept)
    options.Limits.MaxConnections = std::min(options.Limits.MaxConnections, descriptors - kept);

  boost::asio::io_context io(1);
  std::optional<server::TServer> server;
  try {
    server.emplace(io, options);
  } catch (const boost::system::system_error& e) {
    std::cerr << "quorvane-server: cannot listen on " << options.Host << " port " << options.Port
              << ": " << e.code().message() << '\n';
    return 1;
  }
  boost::asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](boost::system::error_code, int) { server->Shutdown(); });
  server->Start();
  const bool v6 = options.Host.find(':') != std::string::npos;
  std::cout << "quorvane-server: serving " << (options.Page.empty() ? "tables only" : options.Page)
            << " on http://" << (v6 ? "[" : "") << options.Host << (v6 ? "]" : "") << ':'
            << server->Port() << "/" << std::endl;
  io.run();
  return 0;
}
