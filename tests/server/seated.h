#pragma once

// An honest player over a real socket: joins, keeps what the server says,
// and plays what fits on its screen or turns its stock.
#include <functional>
#include <string>

#include "online/client_state.h"
#include "online/protocol.h"
#include "tests/server/client.h"

namespace servertest {

class TSeated {
 public:
  bool Join(uint16_t port, const std::string& code, const std::string& name,
            const std::string& from = "");
  // Back to the seat `token` holds, on a new socket.
  bool Rejoin(uint16_t port, const std::string& code, const online::TToken& token);
  // Reads one message (within `ms`) and keeps what it says; false if none came.
  bool Pump(int ms = 5000);
  // Reads until `done` holds; false if the socket ended or 5 s passed.
  bool PumpUntil(const std::function<bool()>& done);
  // A play that fits on its screen if there is one, else a stock turn; true
  // once the server answered it (a view that acknowledges it, or a refusal).
  bool PlayOn();

  TTableClient Client;
  uint8_t Seat = 0;
  online::TToken Token{};
  online::TClientState State;
  online::TView View;  // the server's last
  online::TSeatList Seats;
  uint32_t LastRefused = 0;
};

}  // namespace servertest
