// The server's tables without sockets: codes, the limits on tables, when the
// clock must run and when it may sleep, and which unused tables go.
#include "server/table_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "online/codec.h"
#include "server/entropy.h"
#include "server/source.h"

namespace servertest {
namespace {

using server::TCreated;
using server::TTableRegistry;

struct TFakeSink : server::TSink {
  void Send(std::vector<uint8_t> frame) override { Frames.push_back(std::move(frame)); }
  void Close(const char* why) override { Closed = why; }
  std::vector<std::vector<uint8_t>> Frames;
  std::string Closed;
};

server::TLimits Limits() {
  server::TLimits limits;
  limits.MaxTables = 4;
  limits.MaxTablesPerAddress = 2;
  limits.EmptyTableMs = 1000;
  limits.IdleTableMs = 10'000;
  return limits;
}

TEST(Sources, AnIPv6SourceIsItsSlash64) {
  const struct {
    const char* Address;
    const char* Source;
  } cases[] = {
      {"127.0.0.1", "127.0.0.1"},
      {"10.1.2.3", "10.1.2.3"},
      {"::ffff:10.1.2.3", "10.1.2.3"},
      {"2001:db8:1:2::7", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::7", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
      {"not an address", "not an address"},
  };
  for (const auto& c : cases) EXPECT_EQ(server::SourceOf(c.Address), c.Source) << c.Address;
}

TEST(Sources, ALogLineNowAndThenPerSource) {
  server::TLogGate gate(1000, 2);
  std::vector<std::string> lines;
  for (int64_t now = 0; now < 3000; now += 10) {
    for (const char* source : {"a", "b"})
      if (const auto line = gate.Line(source, std::string(source) + " passed", now))
        lines.push_back(*line);
  }
  // Two per source per second; each second's first says what was left out.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "a passed");
  EXPECT_EQ(lines[2], "a passed");
  EXPECT_EQ(lines[4], "a passed (and 98 more from there not logged)");
  EXPECT_EQ(lines[5], "b passed (and 98 more from there not logged)");
}

TEST(Codes, FiftyRandomBitsInLettersThatReadClearly) {
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string code = server::NewCode();
    EXPECT_TRUE(server::ValidCode(code)) << code;
    seen.insert(code);
  }
  EXPECT_EQ(seen.size(), 2000u);
  std::set<char> letters;
  for (const std::string& code : seen) letters.insert(code.begin(), code.end());
  EXPECT_EQ(letters.size(), 32u);  // every letter of the alphabet turns up
  for (const char* bad : {"", "abcdefghi", "abcdefghijk", "abcdefghil", "ABCDEFGHIJ", "abcdefgh0j"})
    EXPECT_FALSE(server::ValidCode(bad)) << bad;
  server::TEntropyTokens tokens;
  EXPECT_NE(tokens.Next(), tokens.Next());
}

TEST(TablesLimits, PerAddressThenServer) {
  TTableRegistry tables(Limits());
  std::string code;
  EXPECT_EQ(tables.Create("a", 0, code), TCreated::Yes);
  EXPECT_EQ(tables.Create("a", 0, code), TCreated::Yes);
  EXPECT_EQ(tables.Create("a", 0, code), TCreated::AddressFull);
  EXPECT_EQ(tables.Create("b", 0, code), TCreated::Yes);
  EXPECT_EQ(tables.Create("c", 0, code), TCreated::Yes);
  EXPECT_EQ(tables.Create("d", 0, code), TCreated::ServerFull);
  EXPECT_EQ(tables.Count(), 4u);
  // Unused, they go; the addresses may make tables again.
  EXPECT_EQ(tables.Tick(1000), -1);
  EXPECT_EQ(tables.Count(), 0u);
  EXPECT_EQ(tables.Create("a", 1000, code), TCreated::Yes);
  EXPECT_EQ(tables.Create("a", 1000, code), TCreated::Yes);
}

TEST(TablesClock, SleepsUnlessARoundRunsOrADeadlineComes) {
  server::TLimits limits = Limits();
  limits.IdleTableMs = 100'000;
  TTableRegistry tables(limits);
  std::string code;
  ASSERT_EQ(tables.Create("a", 0, code), TCreated::Yes);
  // A fresh table only has its expiry to wait for.
  EXPECT_EQ(tables.TakeWakeHint(), 1000);
  TFakeSink ann;
  const server::TConn conn = tables.Open(code, ann, 10);
  ASSERT_NE(conn, 0u);
  EXPECT_EQ(server::TConn{0}, tables.Open("nosuchcode", ann, 10));
  (void)tables.TakeWakeHint();
  tables.Receive(conn, online::Encode(online::TJoin{"Ann"}, 1), 20);
  // Seated, with no round: nothing until the idle limit.
  EXPECT_EQ(tables.TakeWakeHint(), 20 + 100'000);
  EXPECT_EQ(tables.Tick(30), 20 + 100'000);
  tables.Receive(conn, online::Encode(online::TNewGame{}, 2), 40);
  // A round runs on the table's clock.
  EXPECT_EQ(tables.TakeWakeHint(), 40 + 250);
  EXPECT_EQ(tables.Tick(290), 290 + 250);
  tables.Receive(conn, online::Encode(online::TStopGame{}, 3), 300);
  EXPECT_EQ(tables.Tick(310), 300 + 100'000);
  // Away, the seat's wait for its player is the next deadline.
  tables.Closed(conn, 400);
  EXPECT_EQ(tables.TakeWakeHint(), 400 + 60'000);
  const size_t before = ann.Frames.size();
  EXPECT_EQ(tables.Tick(500), 400 + 60'000);
  EXPECT_EQ(ann.Frames.size(), before);  // a closed socket is told nothing
  // The seat goes to the computer; the table, with nobody there since Ann
  // left more than a second ago, goes with it.
  EXPECT_EQ(tables.Tick(60'400), -1);
  EXPECT_EQ(tables.Find(code), nullptr);
}

// What a hostile client holds without a seat: sockets that never sit and
// messages the table refuses keep no table, and fill no table's sockets.
TEST(TablesExpiry, SocketsWithoutASeatKeepNoTable) {
  TTableRegistry tables(Limits());
  std::string empty, used;
  ASSERT_EQ(tables.Create("a", 0, empty), TCreated::Yes);
  ASSERT_EQ(tables.Create("a", 0, used), TCreated::Yes);
  TFakeSink ann;
  const server::TConn a = tables.Open(used, ann, 0);
  tables.Receive(a, online::Encode(online::TJoin{"Ann"}, 1), 0);
  // A socket at each, refused a Rejoin every half second, anew every time.
  std::vector<std::unique_ptr<TFakeSink>> sinks;
  int64_t gone = -1;
  for (int64_t now = 0; now < 12'000 && tables.Find(used) != nullptr; now += 500) {
    for (const std::string* code : {&empty, &used}) {
      if (tables.Find(*code) == nullptr) continue;
      auto& sink = *sinks.emplace_back(std::make_unique<TFakeSink>());
      const server::TConn c = tables.Open(*code, sink, now);
      ASSERT_NE(c, 0u);
      tables.Receive(c, online::Encode(online::TRejoin{online::TToken{}}, 1), now);
      EXPECT_EQ(sink.Frames.size(), 1u);  // Refused
      tables.Closed(c, now + 1);
    }
    tables.Tick(now + 1);
    if (tables.Find(used) == nullptr) gone = now + 1;
    // Nobody sat at the first: it goes as an empty table does.
    EXPECT_EQ(tables.Find(empty) != nullptr, now + 1 < 1000) << now;
  }
  // Ann's Join was the last word a seat said: idle 10 s after it.
  EXPECT_EQ(gone, 10'001);
  EXPECT_EQ(ann.Closed, "table idle");
}

TEST(TablesLimits, SocketsPerTableMakeRoomButTakeNoSeat) {
  server::TLimits limits = Limits();
  limits.MaxSocketsPerTable = 5;
  TTableRegistry tables(limits);
  std::string code;
  ASSERT_EQ(tables.Create("a", 0, code), TCreated::Yes);
  TFakeSink seated[4], waiting[4];
  for (uint32_t i = 0; i < 4; ++i) {
    const server::TConn c = tables.Open(code, seated[i], i);
    tables.Receive(c, online::Encode(online::TJoin{std::string("P").append(std::to_string(i))}, 1),
                   i);
    ASSERT_TRUE(tables.Seated(c));
  }
  // One more fits; each after it ends the oldest socket without a seat.
  server::TConn last = 0;
  for (auto& sink : waiting) {
    last = tables.Open(code, sink, 10);
    ASSERT_NE(last, 0u);
    EXPECT_FALSE(tables.Seated(last));
  }
  EXPECT_EQ(tables.Sockets(), 5u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(waiting[i].Closed, "too many sockets at its table") << i;
  EXPECT_EQ(waiting[3].Closed, "");
  for (const TFakeSink& sink : seated) EXPECT_EQ(sink.Closed, "");
  // Seats are never taken to make room: with every socket seated, none opens.
  server::TLimits four = Limits();
  four.MaxSocketsPerTable = 4;
  TTableRegistry full(four);
  ASSERT_EQ(full.Create("a", 0, code), TCreated::Yes);
  TFakeSink people[4], late;
  for (uint32_t i = 0; i < 4; ++i) {
    const server::TConn c = full.Open(code, people[i], 0);
    full.Receive(c, online::Encode(online::TJoin{std::string("P").append(std::to_string(i))}, 1),
                 0);
  }
  EXPECT_EQ(full.Open(code, late, 1), 0u);
  for (const TFakeSink& sink : people) EXPECT_EQ(sink.Closed, "");
}

TEST(TablesExpiry, AnIdleTableClosesItsSockets) {
  TTableRegistry tables(Limits());
  std::string code;
  ASSERT_EQ(tables.Create("a", 0, code), TCreated::Yes);
  TFakeSink ann, bob;
  const server::TConn a = tables.Open(code, ann, 0);
  tables.Receive(a, online::Encode(online::TJoin{"Ann"}, 1), 0);
  tables.Open(code, bob, 0);  // connected, never joined
  EXPECT_EQ(tables.Tick(9'999), 10'000);
  EXPECT_TRUE(ann.Closed.empty());
  EXPECT_EQ(tables.Tick(10'000), -1);
  EXPECT_EQ(ann.Closed, "table idle");
  EXPECT_EQ(bob.Closed, "table idle");
  EXPECT_EQ(tables.Count(), 0u);
  // A socket the tables closed is forgotten: its end changes nothing.
  tables.Closed(a, 10'001);
}

TEST(TablesExpiry, ARunningRoundIsNotIdle) {
  TTableRegistry tables(Limits());
  std::string code;
  ASSERT_EQ(tables.Create("a", 0, code), TCreated::Yes);
  TFakeSink ann;
  const server::TConn a = tables.Open(code, ann, 0);
  tables.Receive(a, online::Encode(online::TJoin{"Ann"}, 1), 0);
  tables.Receive(a, online::Encode(online::TNewGame{}, 2), 0);
  // Ann says nothing; the computers play on. Not idle while the round runs.
  int64_t now = 0;
  while (now < 30'000 && tables.Find(code)->Phase() == online::TPhase::Running) {
    now += 250;
    tables.Tick(now);
  }
  EXPECT_NE(tables.Find(code), nullptr);
  EXPECT_TRUE(ann.Closed.empty());
}

}  // namespace
}  // namespace servertest
