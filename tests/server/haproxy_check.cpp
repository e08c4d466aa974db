// Two quorvane-server processes behind HAProxy, as haproxy_test.sh starts
// them with packaging/haproxy.cfg: a hundred tables made through the proxy,
// all four players of each reaching the one process that holds it; then one
// process stops, and only its tables go.
// Usage: haproxy_check PROXY_PORT PORT_A PORT_B PID_B
#include <signal.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tests/server/raw.h"
#include "tests/server/seated.h"

namespace {

using namespace servertest;

int Failures = 0;
void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::cerr << "FAIL: " << what << '\n';
  Failures += 1;
}

// Friends at a hundred homes: table t's players come from an address of its own.
std::string From(int t) {
  return "127.3." + std::to_string(t / 200) + "." + std::to_string(t % 200 + 1);
}
std::string Name(int t, int seat) {
  std::string name = "t";
  name += std::to_string(t);
  name += 's';
  name += std::to_string(seat);
  return name;
}

struct TTable {
  std::string Code;
  std::array<std::unique_ptr<TSeated>, 4> Players;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: haproxy_check PROXY_PORT PORT_A PORT_B PID_B\n";
    return 2;
  }
  const auto proxy = static_cast<uint16_t>(std::stoi(argv[1]));
  const auto portA = static_cast<uint16_t>(std::stoi(argv[2]));
  const auto portB = static_cast<uint16_t>(std::stoi(argv[3]));
  const int pidB = std::stoi(argv[4]);

  // A process behind the proxy takes no connection that skips it: without
  // the proxy's header nobody says who the client is.
  for (const uint16_t port : {portA, portB}) {
    TRaw raw(port);
    Check(raw.Ok() && raw.Send("POST /tables HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n") &&
              raw.ReadToEnd() && raw.Got().empty(),
          "a process answered a connection without the PROXY header: " + raw.Got());
  }

  std::vector<TTable> tables(100);
  int onA = 0, onB = 0;
  for (int t = 0; t < 100; ++t) {
    int status = 0;
    tables[t].Code = CreateTable(proxy, &status, From(t));
    Check(status == 201,
          "table " + std::to_string(t) + " not made: status " + std::to_string(status));
    if (status != 201) return 1;
    const char letter = tables[t].Code.front();
    Check(letter == 'a' || letter == 'b', "a code of neither process: " + tables[t].Code);
    (letter == 'a' ? onA : onB) += 1;
  }
  // Both processes make tables; the proxy spreads them.
  Check(onA >= 25 && onB >= 25, "tables a:b " + std::to_string(onA) + ":" + std::to_string(onB));

  for (int t = 0; t < 100; ++t) {
    TTable& table = tables[t];
    for (int seat = 1; seat <= 4; ++seat) {
      auto& player = table.Players[seat - 1] = std::make_unique<TSeated>();
      Check(player->Join(proxy, table.Code, Name(t, seat), From(t)) && player->Seat == seat,
            "player " + std::to_string(seat) + " of table " + std::to_string(t) + " not seated");
    }
    // Each seat list names all four players in its own turn of the places:
    // all four sockets reached the one table, at the one process.
    for (int seat = 1; seat <= 4; ++seat) {
      TSeated& player = *table.Players[seat - 1];
      const auto seatedAll = [&] {
        for (uint8_t place = 1; place <= 4; ++place) {
          const auto& info = player.Seats.Places[place - 1];
          if (info.Kind != online::TSeatKind::Human ||
              info.Name != Name(t, online::SeatAt(static_cast<uint8_t>(seat), place)))
            return false;
        }
        return true;
      };
      Check(player.PumpUntil(seatedAll), "table " + std::to_string(t) + " seat " +
                                             std::to_string(seat) + " does not see all four");
    }
  }
  if (Failures > 0) return 1;

  // Process b stops: its tables are gone with it, a's play on.
  ::kill(pidB, SIGTERM);
  for (TTable& table : tables) {
    if (table.Code.front() != 'b') continue;
    Check(table.Players[0]->Client.WaitEnded(10'000), "a socket at the stopped process stays open");
    TTableClient late;
    Check(!late.Connect(proxy, table.Code), "a table of the stopped process is still reached");
  }
  for (TTable& table : tables) {
    if (table.Code.front() != 'a') continue;
    TSeated& host = *table.Players[0];
    host.Client.Send(online::TNewGame{});
    Check(host.PumpUntil([&] { return host.View.Phase == online::TPhase::Running; }),
          "a table of the running process does not deal");
    Check(host.PlayOn(), "a table of the running process does not answer a move");
  }
  for (int t = 100; t < 105; ++t) {
    int status = 0;
    const std::string code = CreateTable(proxy, &status, From(t));
    Check(status == 201 && code.front() == 'a',
          "a new table while b is stopped: status " + std::to_string(status) + " code " + code);
  }
  if (Failures > 0) return 1;
  std::printf("haproxy ok: 100 tables, %d at process a, %d at process b\n", onA, onB);
  return 0;
}
