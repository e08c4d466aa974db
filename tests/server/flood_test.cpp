// One person holding the server with everything its limits let them open,
// from hundreds of addresses of 127/8, or through the proxy from hundreds
// of IPv4 addresses and one IPv6 /64: tables, idle connections, sockets that
// never sit and Rejoins that are refused, sockets that sit at the
// attacker's own tables. Meanwhile a table plays on, its guest comes back
// to his seat again and again, and once the attacker stops everything it
// held is free within the (here short) limits. Prints the table's answer
// times under the flood and the time to free.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "online/codec.h"
#include "server/server.h"
#include "tests/server/harness.h"
#include "tests/server/raw.h"
#include "tests/server/seated.h"

namespace servertest {
namespace {

using Clock = std::chrono::steady_clock;

server::TLimits FloodLimits() {
  server::TLimits limits;
  limits.MaxTables = 60;
  limits.MaxTablesPerAddress = 2;
  limits.MaxConnections = 400;
  limits.MaxConnectionsPerAddress = 4;
  limits.ReservedForRejoin = 8;
  limits.MaxSocketsPerTable = 6;
  limits.SitDownMs = 2000;
  limits.RequestTimeoutMs = 2000;
  limits.SeatAwayMs = 3000;
  limits.EmptyTableMs = 3000;
  limits.LogEveryMs = 2000;
  limits.LogBurst = 2;
  return limits;
}

struct TMode {
  const char* Name;
  bool Proxied;
};

// Connections from one of many sources, as fast as it can open them.
class TAttacker {
 public:
  TAttacker(uint16_t port, bool proxied) : Port(port), Proxied(proxied) {
    for (int i = 0; i < 300; ++i) {
      std::string source;
      if (!proxied)
        source = "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
      else if (i < 250)
        source = "10.9." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
      else  // the rest from one /64, each a different address of it
        source = "2001:db8:1:2::" + std::to_string(i);
      Sources.push_back(
          {source, "127.2." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1), 0, {}});
    }
    Thread = std::thread([this] { Run(); });
  }
  ~TAttacker() { Stop(); }

  // Closes everything it holds.
  void Stop() {
    Stopping = true;
    if (Thread.joinable()) Thread.join();
    Held.clear();
  }
  size_t SourceCount() const { return Sources.size(); }
  int Opened() const { return OpenedCount; }

 private:
  struct TSource {
    std::string Address;
    std::string Local;               // where its connections come from through the proxy
    int Next = 0;                    // the next of its ports
    std::vector<std::string> Codes;  // tables it made
  };

  std::unique_ptr<TRaw> Open(TSource& s) {
    // Through the proxy too each source's connections come from an address
    // of 127/8 of its own, and from ports below those the system hands out:
    // tens of thousands of connections from its ports would take the ones
    // other tests running meanwhile pick.
    const auto from = static_cast<uint16_t>(20000 + s.Next++ % 10000);
    auto raw = std::make_unique<TRaw>(Port, Proxied ? s.Local : s.Address, 0, from);
    if (!raw->Ok() || (Proxied && !raw->Send(ProxyHeader(s.Address)))) return nullptr;
    OpenedCount += 1;
    return raw;
  }

  void Run() {
    std::mt19937 dice(7);
    for (size_t turn = 0; !Stopping; ++turn) {
      TSource& s = Sources[turn % Sources.size()];
      std::unique_ptr<TRaw> raw = Open(s);
      if (raw == nullptr) continue;
      const int kind = static_cast<int>(dice() % 4);
      if (kind == 0 && s.Codes.size() < 2) {
        // A table, if the server still makes one.
        raw->Send(
            "POST /tables HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
        if (raw->ReadToEnd(500) && raw->Got().starts_with("HTTP/1.1 201"))
          s.Codes.push_back(raw->Got().substr(raw->Got().find("\r\n\r\n") + 4));
        continue;
      }
      if (kind >= 2 && !s.Codes.empty()) {
        // A socket at its own table: a Rejoin nobody knows, or a seat.
        online::TToken token{};
        for (auto& b : token) b = static_cast<uint8_t>(dice());
        const auto message = kind == 2 ? online::Encode(online::TRejoin{token}, 1)
                                       : online::Encode(online::TJoin{"x"}, 1);
        raw->Send(UpgradeRequest(s.Codes[dice() % s.Codes.size()]) +
                  ClientFrame(0x82, std::string(message.begin(), message.end())));
      }
      // Otherwise it holds the connection and says nothing.
      Held.push_back(std::move(raw));
      if (Held.size() > 1500) Held.pop_front();
    }
  }

  uint16_t Port;
  bool Proxied;
  std::vector<TSource> Sources;
  std::deque<std::unique_ptr<TRaw>> Held;
  std::atomic<bool> Stopping{false};
  std::atomic<int> OpenedCount{0};
  std::thread Thread;
};

int LogLines(const std::string& log) {
  return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
}

class Flood : public ::testing::TestWithParam<TMode> {};

TEST_P(Flood, TheTablePlaysOnItsPeopleComeBackAndAllIsFreedAfter) {
  const bool proxied = GetParam().Proxied;
  const server::TLimits limits = FloodLimits();
  TRunning server(limits, "", proxied);
  const uint16_t port = server.Port();
  const std::string ours = proxied ? "192.0.2.7" : "127.0.0.1";
  const std::string preamble = proxied ? ProxyHeader(ours) : "";
  std::string code;
  {
    TRaw raw(port);
    ASSERT_TRUE(raw.Ok());
    raw.Send(preamble + "POST /tables HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(raw.ReadToEnd());
    ASSERT_TRUE(raw.Got().starts_with("HTTP/1.1 201")) << raw.Got();
    code = raw.Got().substr(raw.Got().find("\r\n\r\n") + 4);
  }
  TSeated ann;
  auto bob = std::make_unique<TSeated>();
  ann.Client.SetPreamble(preamble);
  bob->Client.SetPreamble(preamble);
  ASSERT_TRUE(ann.Join(port, code, "Ann"));
  ASSERT_TRUE(bob->Join(port, code, "Bob"));
  const uint8_t bobSeat = bob->Seat;
  ann.Client.Send(online::TLevel{10});
  ann.Client.Send(online::TNewGame{});
  ASSERT_TRUE(ann.PumpUntil([&] { return ann.View.Phase == online::TPhase::Running; }));

  testing::internal::CaptureStderr();
  const auto started = Clock::now();
  auto attacker = std::make_unique<TAttacker>(port, proxied);
  std::vector<double> answers;  // ms
  int rejoins = 0, rejoined = 0, mostAttempts = 0;
  size_t mostTables = 0, mostConnections = 0;
  for (int probe = 0; Clock::now() - started < std::chrono::seconds(6); ++probe) {
    // Ann plays (or turns her stock) at a person's pace; the host deals again
    // when a round ends.
    if (ann.View.Phase == online::TPhase::RoundOver) ann.Client.Send(online::TContinue{1});
    if (ann.View.Phase == online::TPhase::Idle) ann.Client.Send(online::TNewGame{});
    const auto sent = Clock::now();
    ASSERT_TRUE(ann.PlayOn()) << "probe " << probe;
    answers.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    // Bob's line drops every so often; he comes back with his token, trying
    // again as the page does until the seat would be given away.
    if (probe % 15 == 7) {
      const online::TToken token = bob->Token;
      rejoins += 1;
      const auto dropped = Clock::now();
      for (int attempt = 0;
           Clock::now() - dropped < std::chrono::milliseconds(limits.SeatAwayMs / 2); ++attempt) {
        bob = std::make_unique<TSeated>();
        bob->Client.SetPreamble(preamble);
        if (bob->Rejoin(port, code, token) && bob->Seat == bobSeat) {
          rejoined += 1;
          mostAttempts = std::max(mostAttempts, attempt + 1);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      ASSERT_EQ(bob->Seat, bobSeat) << "return " << rejoins;
    }
    server.OnServer([&](server::TServer& s) {
      mostTables = std::max(mostTables, s.Tables().Count());
      mostConnections = std::max(mostConnections, s.OpenConnections());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  const int opened = attacker->Opened();
  const size_t sources = attacker->SourceCount();
  attacker->Stop();
  const auto stopped = Clock::now();

  // Everything the attacker held goes: its tables, sockets and connections.
  // Ann's and Bob's are what is left.
  bool freed = false;
  std::string held;
  while (!freed && Clock::now() - stopped < std::chrono::seconds(20)) {
    server.OnServer([&](server::TServer& s) {
      freed = s.Tables().Count() == 1 && s.Tables().Sockets() == 2 && s.OpenConnections() == 2;
      held = std::to_string(s.Tables().Count()) + " tables, " +
             std::to_string(s.Tables().Sockets()) + " sockets, " +
             std::to_string(s.OpenConnections()) + " connections";
    });
    if (!freed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const double toFree = std::chrono::duration<double>(Clock::now() - stopped).count();
  const std::string log = testing::internal::GetCapturedStderr();

  std::sort(answers.begin(), answers.end());
  const auto at = [&](double q) {
    return answers[static_cast<size_t>(q * static_cast<double>(answers.size() - 1))];
  };
  std::printf(
      "%s: %d connections opened by the attacker from %zu sources in 6 s; at most %zu tables "
      "and %zu connections; the table's answers p50 %.1f ms p99 %.1f ms max %.1f ms (%zu); "
      "%d of %d returns seated (at most %d attempts); all freed %.1f s after the attack; %d log "
      "lines\n",
      GetParam().Name, opened, sources, mostTables, mostConnections, at(0.5), at(0.99),
      answers.back(), answers.size(), rejoined, rejoins, mostAttempts, toFree, LogLines(log));

  // The attack filled what it could.
  EXPECT_EQ(mostTables, limits.MaxTables);
  EXPECT_GE(mostConnections, limits.MaxConnections);
  EXPECT_LE(mostConnections, limits.MaxConnections + limits.ReservedForRejoin + 2);
  // Bob always came back; Ann was never cut.
  EXPECT_GT(rejoins, 3);
  EXPECT_EQ(rejoined, rejoins);
  EXPECT_FALSE(ann.Client.Ended());
  EXPECT_TRUE(freed) << toFree << " s: " << held;
  // The log's lines about our own connections, should anything fail.
  std::string about;
  for (size_t from = 0, end; (end = log.find('\n', from)) != std::string::npos; from = end + 1)
    if (log.substr(from, end - from).find(" " + ours + " ") != std::string::npos)
      about += log.substr(from, end - from + 1);
  EXPECT_EQ(rejoined, rejoins) << about;
  // Each source now and then: within the gate's allowance over the flood
  // and the time to free, however many times the limits were passed.
  const double windows = (6.0 + toFree) * 1000 / static_cast<double>(limits.LogEveryMs) + 2;
  EXPECT_LE(
      LogLines(log),
      static_cast<int>(static_cast<double>((sources + 2) * static_cast<size_t>(limits.LogBurst)) *
                       windows))
      << log;
  EXPECT_EQ(log.find(code), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sources, Flood,
                         ::testing::Values(TMode{"direct", false}, TMode{"proxied", true}),
                         [](const ::testing::TestParamInfo<TMode>& m) {
                           return std::string(m.param.Name);
                         });

}  // namespace
}  // namespace servertest
