#pragma once

// The server running in the test's own process, on a thread of its own, on
// a port of 127.0.0.1 the system picks; its tables can be read on its loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/limits.h"
#include "server/table_registry.h"

namespace server {
class TServer;
}

namespace servertest {

class TRunning {
 public:
  explicit TRunning(const server::TLimits& limits = {}, const std::string& page = "",
                    bool proxyProtocol = false);
  ~TRunning();
  uint16_t Port() const { return ThePort; }
  // Runs `f` on the server's loop, between two events, and waits for it.
  void OnLoop(const std::function<void(server::TTableRegistry&)>& f);
  void OnServer(const std::function<void(server::TServer&)>& f);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl;
  uint16_t ThePort = 0;
};

}  // namespace servertest
