// A hostile client over real sockets: whatever it sends, its own connection
// closes with one line in the log, while a person at the same table plays on,
// sees what the server holds, and the server goes on answering.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "online/codec.h"
#include "online/seat_view.h"
#include "tests/server/harness.h"
#include "tests/server/raw.h"
#include "tests/server/seated.h"

namespace servertest {
namespace {

using online::TPhase;

server::TLimits SmallLimits() {
  server::TLimits limits;
  limits.MaxConnectionsPerAddress = 8;
  limits.MaxTablesPerAddress = 3;
  limits.MaxTables = 4;
  return limits;
}

int LogLines(const std::string& log) {
  int lines = 0;
  for (size_t at = 0; (at = log.find("quorvane-server: ", at)) != std::string::npos; ++at) ++lines;
  return lines;
}

std::string Upgrade(const std::string& code) {
  return "GET /table?code=" + code +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

// A server, a table, Ann (its host) and Bob seated at it with a round
// running; the log captured from then on.
class TScene {
 public:
  explicit TScene(const server::TLimits& limits = SmallLimits()) : Server(limits) {}

  bool Ready() {
    Code = CreateTable(Server.Port());
    if (Code.empty() || !Ann.Join(Server.Port(), Code, "Ann") ||
        !Bob.Join(Server.Port(), Code, "Bob"))
      return false;
    Ann.Client.Send(online::TNewGame{});
    if (!Ann.PumpUntil([&] { return Ann.View.Phase == TPhase::Running; }) ||
        !Bob.PumpUntil([&] { return Bob.View.Phase == TPhase::Running; }))
      return false;
    testing::internal::CaptureStderr();
    Capturing = true;
    return true;
  }
  ~TScene() {
    if (Capturing) (void)testing::internal::GetCapturedStderr();
  }

  // Whether `check` holds on the server's loop within 5 s.
  bool OnLoopSoon(const std::function<bool(server::TTableRegistry&)>& check) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      bool held = false;
      Server.OnLoop([&](server::TTableRegistry& tables) { held = check(tables); });
      if (held) return true;
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // What must hold after any hostile sender: one line in the log, saying
  // `why` and no table code; a seated sender's seat waits as after any lost
  // connection; Ann plays on and sees the table the server holds; the
  // server answers new requests.
  void ExpectOnlySenderHarmed(bool bobSent, const char* why) {
    if (bobSent) {
      EXPECT_TRUE(OnLoopSoon([&](server::TTableRegistry& tables) {
        return tables.Find(Code)->Kind(Bob.Seat) == online::TSeatKind::Away;
      }));
    } else {
      Server.OnLoop([](server::TTableRegistry&) {});
    }
    Capturing = false;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(LogLines(log), 1) << log;
    EXPECT_NE(log.find(why), std::string::npos) << log;
    EXPECT_EQ(log.find(Code), std::string::npos) << log;

    for (int move = 0; move < 3; ++move) ASSERT_TRUE(Ann.PlayOn()) << "move " << move;
    online::TView expected;
    Server.OnLoop([&](server::TTableRegistry& tables) {
      const server::TTable* table = tables.Find(Code);
      expected = online::SeatView(table->Game(), Ann.Seat, table->Phase(), table->Deal(), 0);
    });
    const auto same = [&] {
      online::TView seen = Ann.View;
      seen.Ack = 0;
      return seen == expected;
    };
    EXPECT_TRUE(same() || Ann.PumpUntil(same));
    EXPECT_FALSE(Ann.Client.Ended());
    EXPECT_EQ(Ann.Client.BadFrames(), 0);
    // The server answers (a refused connection or two may still be ending).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (status != 404 && std::chrono::steady_clock::now() < until)
      status = Get(Server.Port(), "/").Status;
    EXPECT_EQ(status, 404);
  }

  TRunning Server;
  std::string Code;
  TSeated Ann, Bob;
  bool Capturing = false;
};

struct TCase {
  const char* Name;
  const char* Why;  // what the log says
  std::function<void(TScene&)> Send;
};

void PrintTo(const TCase& c, std::ostream* out) { *out << c.Name; }

bool IsOne(uint8_t card) { return (card - 1) % 10 == 0; }

std::vector<uint8_t> Frame(const online::TMessage& m, uint32_t seq) {
  return online::Encode(m, seq);
}

const TCase Cases[] = {
    {"Oversized", "a frame over 256 bytes",
     [](TScene& s) { s.Bob.Client.SendBinary(std::vector<uint8_t>(300, 7)); }},
    {"LengthDisagrees", "length field disagrees",
     [](TScene& s) {
       auto f = Frame(online::TTurn{s.Bob.View.Deal}, s.Bob.Client.LastSeq() + 1);
       f.push_back(0);
       s.Bob.Client.SendBinary(f);
     }},
    {"GarbageFrame", "length field disagrees",
     [](TScene& s) {
       s.Bob.Client.SendBinary({0x13, 0x37, 0xde, 0xad, 0xbe, 0xef, 0x00, 0xff, 0x42, 0x42, 0x42});
     }},
    {"TextFrame", "a text frame", [](TScene& s) { s.Bob.Client.SendText("{\"play\":1}"); }},
    {"Flood", "too many messages",
     [](TScene& s) {
       for (int i = 0; i < 40; ++i) s.Bob.Client.Send(online::TTurn{s.Bob.View.Deal});
     }},
    {"PingFlood", "too many frames",
     [](TScene& s) {
       for (int i = 0; i < 80; ++i) s.Bob.Client.Ping();
     }},
    {"PileNotStarted", "pile not started",
     [](TScene& s) {
       // Pile 16 is not started this early. Not a one: a one names no pile.
       // Four ones among five places leave one that is not.
       uint8_t slot = 1;
       while (slot < 5 && IsOne(s.Bob.View.Places[0][slot - 1])) ++slot;
       s.Bob.Client.Send(
           online::TPlay{s.Bob.View.Deal, slot, s.Bob.View.Places[0][slot - 1], online::PileCount});
     }},
    {"NoSuchPile", "field out of range",
     [](TScene& s) {
       auto f = Frame(online::TPlay{s.Bob.View.Deal, 3, 2, 5}, s.Bob.Client.LastSeq() + 1);
       f.back() = 17;
       s.Bob.Client.SendBinary(f);
     }},
    {"ReplayedNumber", "sequence number out of order",
     [](TScene& s) {
       s.Bob.Client.SendNumbered(online::TTurn{s.Bob.View.Deal}, s.Bob.Client.LastSeq());
     }},
    {"SkippedNumber", "sequence number out of order",
     [](TScene& s) {
       s.Bob.Client.SendNumbered(online::TTurn{s.Bob.View.Deal}, s.Bob.Client.LastSeq() + 2);
     }},
    {"SecondJoin", "second join", [](TScene& s) { s.Bob.Client.Send(online::TJoin{"Bob again"}); }},
    {"ServersMessage", "unknown message type",
     [](TScene& s) {
       s.Bob.Client.Send(online::TWelcome{1, {}});
     }},
};

class SeatedSender : public ::testing::TestWithParam<TCase> {};

TEST_P(SeatedSender, ClosesOnlyItself) {
  TScene scene;
  ASSERT_TRUE(scene.Ready());
  GetParam().Send(scene);
  EXPECT_TRUE(scene.Bob.Client.WaitEnded());
  EXPECT_EQ(scene.Bob.Client.BadFrames(), 0);
  scene.ExpectOnlySenderHarmed(true, GetParam().Why);
}

INSTANTIATE_TEST_SUITE_P(Cases, SeatedSender, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TCase>& c) {
                           return std::string(c.param.Name);
                         });

TEST(Hostile, GarbageOnAnOpenSocket) {
  TScene scene;
  ASSERT_TRUE(scene.Ready());
  {
    TRaw raw(scene.Server.Port());
    ASSERT_TRUE(raw.Send(Upgrade(scene.Code)));
    ASSERT_TRUE(raw.ReadUntil("\r\n\r\n"));
    ASSERT_EQ(raw.Got().rfind("HTTP/1.1 101", 0), 0u) << raw.Got();
    // Reserved bits, a reserved opcode, unmasked: no frame a client may send.
    const char bytes[] = "\xff\xff\xff\xff garbage garbage";
    ASSERT_TRUE(raw.Send(std::string(bytes, sizeof bytes - 1)));
    EXPECT_TRUE(raw.ReadToEnd());
  }
  // The server says why once the socket is torn down, after this end closed.
  EXPECT_TRUE(scene.OnLoopSoon([](server::TTableRegistry& tables) { return tables.Sockets() == 2; }));
  scene.ExpectOnlySenderHarmed(false, "illegal opcode");
}

TEST(Hostile, GarbageInsteadOfARequest) {
  TScene scene;
  ASSERT_TRUE(scene.Ready());
  TRaw raw(scene.Server.Port());
  // A TLS greeting's start, then words: a client that speaks no HTTP.
  const char bytes[] = "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 nonsense\r\n\r\n";
  ASSERT_TRUE(raw.Send(std::string(bytes, sizeof bytes - 1)));
  EXPECT_TRUE(raw.ReadToEnd());
  scene.ExpectOnlySenderHarmed(false, "malformed request");
}

TEST(Hostile, HeadersTooLong) {
  TScene scene;
  ASSERT_TRUE(scene.Ready());
  TRaw raw(scene.Server.Port());
  const std::string huge =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Fill: " + std::string(20000, 'a');
  raw.Send(huge);
  EXPECT_TRUE(raw.ReadToEnd());
  EXPECT_EQ(raw.Got().find("200"), std::string::npos);
  scene.ExpectOnlySenderHarmed(false, "header limit");
}

TEST(Hostile, RequestFlood) {
  TScene scene;
  ASSERT_TRUE(scene.Ready());
  TRaw raw(scene.Server.Port());
  std::string requests;
  for (int i = 0; i < 40; ++i) requests += "HEAD / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  raw.Send(requests);
  EXPECT_TRUE(raw.ReadToEnd());
  // Answered up to the limit, then cut.
  size_t answers = 0;
  for (size_t at = 0; (at = raw.Got().find("HTTP/1.1 404", at)) != std::string::npos; ++at)
    ++answers;
  EXPECT_EQ(answers, 30u);
  EXPECT_EQ(raw.Got().find("Not found"), std::string::npos);  // HEAD: no body
  scene.ExpectOnlySenderHarmed(false, "too many requests");
}

TEST(Hostile, TooManyConnectionsFromOneAddress) {
  TScene scene;
  ASSERT_TRUE(scene.Ready());
  // Ann and Bob hold two of the eight; the server learns of other closed
  // connections a little later, so open until one is refused.
  std::vector<std::unique_ptr<TRaw>> held;
  bool refused = false;
  while (!refused && held.size() < 10) {
    held.push_back(std::make_unique<TRaw>(scene.Server.Port()));
    ASSERT_TRUE(held.back()->Ok());
    // A connection the server took answers a request; a refused one ends.
    held.back()->Send("HEAD / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    refused = !held.back()->ReadUntil("\r\n\r\n");
  }
  ASSERT_TRUE(refused);
  EXPECT_EQ(held.size(), 8u - 2u + 1u);
  EXPECT_TRUE(held.back()->Got().empty());
  held.clear();
  scene.ExpectOnlySenderHarmed(false, "too many connections");
  // Once they are gone, the address may open as many again.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool admitted = false;
  while (!admitted && std::chrono::steady_clock::now() < until) {
    std::vector<std::unique_ptr<TRaw>> again;
    admitted = true;
    for (int i = 0; i < 6 && admitted; ++i) {
      again.push_back(std::make_unique<TRaw>(scene.Server.Port()));
      again.back()->Send("HEAD / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
      admitted = again.back()->ReadUntil("\r\n\r\n");
    }
  }
  EXPECT_TRUE(admitted);
}

// The table limits: per address, then over the whole server.
TEST(Hostile, TooManyTables) {
  struct TLimitCase {
    size_t PerAddress, Server;
    int Refusal;
  };
  for (const TLimitCase c : {TLimitCase{3, 10, 429}, TLimitCase{10, 3, 503}}) {
    SCOPED_TRACE(c.Refusal);
    server::TLimits limits = SmallLimits();
    limits.MaxTablesPerAddress = c.PerAddress;
    limits.MaxTables = c.Server;
    TScene scene(limits);
    ASSERT_TRUE(scene.Ready());
    // The scene's table is the first.
    EXPECT_FALSE(CreateTable(scene.Server.Port()).empty());
    EXPECT_FALSE(CreateTable(scene.Server.Port()).empty());
    int status = 0;
    EXPECT_TRUE(CreateTable(scene.Server.Port(), &status).empty());
    EXPECT_EQ(status, c.Refusal);
    scene.Server.OnLoop([](server::TTableRegistry& tables) { EXPECT_EQ(tables.Count(), 3u); });
    // Ann's own table plays on.
    for (int move = 0; move < 3; ++move) ASSERT_TRUE(scene.Ann.PlayOn());
    const std::string log = testing::internal::GetCapturedStderr();
    scene.Capturing = false;
    EXPECT_EQ(LogLines(log), 1) << log;
    EXPECT_NE(log.find("refused a table"), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace servertest
