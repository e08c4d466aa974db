/*
 * Runs a real server inside the test process. The constructor builds and starts it on the calling
 * thread, then gives the io_context to a single loop thread. Later access is posted to that
 * thread, so callbacks take turns with the server's own handlers and need no lock.
 */
#include "tests/server/harness.h"

#include <boost/asio/post.hpp>
#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>

#include "server/server.h"

namespace servertest {

struct TRunning::TImpl {
  boost::asio::io_context Io{1};
  std::optional<server::TServer> Server;
  std::thread Loop;
};

TRunning::TRunning(const server::TLimits& limits, const std::string& page, bool proxyProtocol)
    : Impl(std::make_unique<TImpl>()) {
  server::TOptions options;
  options.Host = "127.0.0.1";
  options.Port = 0;
  options.Page = page;
  options.Limits = limits;
  options.ProxyProtocol = proxyProtocol;
  Impl->Server.emplace(Impl->Io, options);
  ThePort = Impl->Server->Port();
  Impl->Server->Start();
  Impl->Loop = std::thread([this] { Impl->Io.run(); });
}

TRunning::~TRunning() {
  // Shutdown must run on the loop, like other work on the server. The join returns once run()
  // does, and only then is the server destroyed, while its io_context still exists.
  boost::asio::post(Impl->Io, [this] { Impl->Server->Shutdown(); });
  Impl->Loop.join();
  Impl->Server.reset();
}

void TRunning::OnLoop(const std::function<void(server::TTableRegistry&)>& f) {
  OnServer([&](server::TServer& server) { f(server.Tables()); });
}

void TRunning::OnServer(const std::function<void(server::TServer&)>& f) {
  // Shared, so that a loop that answers too late still finds them.
  auto done = std::make_shared<std::promise<void>>();
  auto future = done->get_future();
  boost::asio::post(Impl->Io, [impl = Impl.get(), done, f] {
    f(*impl->Server);
    done->set_value();
  });
  if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    throw std::runtime_error("the server's loop did not answer");
}

}  // namespace servertest
