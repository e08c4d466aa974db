// The server's tables without sockets: codes, the limits on tables, when the
// clock must run and when it may sleep, and which unused tables go.
#include "server/tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "online/codec.h"
#include "server/entropy.h"

namespace servertest {
namespace {

using server::TCreated;
using server::TTables;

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
  TTables tables(Limits());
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
  TTables tables(limits);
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
  // The seat goes to the computer; the table, empty, goes a second later.
  EXPECT_EQ(tables.Tick(60'400), 60'400 + 1000);
  ASSERT_NE(tables.Find(code), nullptr);
  EXPECT_EQ(tables.Tick(61'400), -1);
  EXPECT_EQ(tables.Find(code), nullptr);
}

TEST(TablesExpiry, AnIdleTableClosesItsSockets) {
  TTables tables(Limits());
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
  TTables tables(Limits());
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
