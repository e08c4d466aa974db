// What the server takes from a client to the letter: WebSocket keys, close
// codes and transfer codings as their standards say, the first frames sent
// with the upgrade request, and every frame counted whatever its kind;
// and the sockets it cuts: one that answers no ping, one that never reads.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "online/codec.h"
#include "tests/server/harness.h"
#include "tests/server/raw.h"
#include "tests/server/seated.h"

namespace servertest {
namespace {

using Clock = std::chrono::steady_clock;

int Status(const std::string& reply) {
  return reply.starts_with("HTTP/1.1 ") ? std::stoi(reply.substr(9, 3)) : 0;
}

std::string Message(const online::TMessage& m, uint32_t seq) {
  const auto bytes = online::Encode(m, seq);
  return std::string(bytes.begin(), bytes.end());
}

// The server's frames after the upgrade's answer.
std::vector<TServerFrame> FramesOf(const std::string& got) {
  const size_t end = got.find("\r\n\r\n");
  return end == std::string::npos ? std::vector<TServerFrame>{}
                                  : ServerFrames(std::string_view(got).substr(end + 4));
}

// Reads until the server's frames include a Welcome (within 5 s).
bool Welcomed(TRaw& raw) {
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < until) {
    for (const TServerFrame& f : FramesOf(raw.Got())) {
      online::TMessage m;
      const std::vector<uint8_t> bytes(f.Payload.begin(), f.Payload.end());
      if (f.First == 0x82 &&
          online::Decode(bytes, online::TDirection::ToClient, 0, m) == online::TDecodeError::None &&
          std::holds_alternative<online::TWelcome>(m))
        return true;
    }
    raw.ReadSome(100);
  }
  return false;
}

class TStrict : public ::testing::Test {
 protected:
  explicit TStrict(server::TLimits limits = {}) : Server(limits) {}
  void SetUp() override {
    Code = CreateTable(Server.Port());
    ASSERT_FALSE(Code.empty());
  }
  // A raw socket seated at the table by a Join sent with its opening.
  bool Sit(TRaw& raw, const std::string& name) {
    return raw.Ok() &&
           raw.Send(UpgradeRequest(Code) + ClientFrame(0x82, Message(online::TJoin{name}, 1))) &&
           Welcomed(raw);
  }
  TRunning Server;
  std::string Code;
};

using Strict = TStrict;

TEST_F(Strict, WebSocketKeysAreSixteenBytesInBase64) {
  const struct {
    const char* Key;
    int Status;
  } cases[] = {
      {"dGhlIHNhbXBsZSBub25jZQ==", 101},
      {"AAAAAAAAAAAAAAAAAAAAAA==", 101},
      {"abc", 400},
      {"dGhlIHNhbXBsZSBub25jZQ", 400},
      {"dGhlIHNhbXBsZSBub25jZR==", 400},  // bits past the
                                          // sixteenth byte
      {"dGhlIHNhbXBsZSBub25jZQ==A", 400},
      {"dGhlIHNhbXBsZSBub25j*Q==", 400},
  };
  for (const auto& c : cases) {
    TRaw raw(Server.Port());
    ASSERT_TRUE(raw.Send(UpgradeRequest(Code, c.Key)));
    raw.ReadUntil("\r\n\r\n");
    EXPECT_EQ(Status(raw.Got()), c.Status) << c.Key;
  }
}

TEST_F(Strict, TransferCodingsOtherThanChunkedAloneAreRefused) {
  const struct {
    const char* Head;
    const char* Body;
    int Status;
  } cases[] = {
      {"Transfer-Encoding: chunked\r\n", "0\r\n\r\n", 201},
      {"Transfer-Encoding: xchunked\r\nContent-Length: 0\r\n", "", 400},
      {"Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", "0\r\n\r\n", 400},
      {"Transfer-Encoding: gzip, chunked\r\n", "0\r\n\r\n", 400},
  };
  for (const auto& c : cases) {
    const THttpReply reply = Http(
        Server.Port(), std::string("POST /tables HTTP/1.1\r\nHost: x\r\nConnection: close\r\n") +
                           c.Head + "\r\n" + c.Body);
    EXPECT_EQ(reply.Status, c.Status) << c.Head;
  }
  // Not only where a body is wanted.
  EXPECT_EQ(Http(Server.Port(),
                 "GET /online HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: xchunked\r\n"
                 "Content-Length: 0\r\n\r\n")
                .Status,
            400);
}

TEST_F(Strict, FramesSentWithTheUpgradeRequestReachTheTable) {
  TRaw raw(Server.Port());
  EXPECT_TRUE(Sit(raw, "Cy"));
}

TEST_F(Strict, OnlyTheCloseCodesAPeerMaySendAreEchoed) {
  const struct {
    uint16_t Sent, Answered;
  } cases[] = {{1000, 1000}, {1001, 1001}, {1003, 1003}, {1007, 1007},  {1011, 1011},
               {3000, 3000}, {4999, 4999}, {5000, 1002}, {65535, 1002}, {1012, 1002},
               {1013, 1002}, {1004, 1002}, {1005, 1002}, {2999, 1002},  {999, 1002}};
  for (const auto& c : cases) {
    TRaw raw(Server.Port());
    ASSERT_TRUE(raw.Send(UpgradeRequest(Code)));
    ASSERT_TRUE(raw.ReadUntil("\r\n\r\n"));
    const std::string payload{static_cast<char>(c.Sent >> 8), static_cast<char>(c.Sent & 0xff)};
    ASSERT_TRUE(raw.Send(ClientFrame(0x88, payload)));
    EXPECT_TRUE(raw.ReadToEnd());
    uint16_t answered = 0;
    for (const TServerFrame& f : FramesOf(raw.Got()))
      if (f.First == 0x88 && f.Payload.size() >= 2)
        answered = static_cast<uint16_t>(static_cast<uint8_t>(f.Payload[0]) << 8 |
                                         static_cast<uint8_t>(f.Payload[1]));
    EXPECT_EQ(answered, c.Answered) << c.Sent;
  }
}

// Every frame counts: a socket that sends frames the table never sees as
// messages is cut all the same, with one line saying why.
TEST_F(Strict, EveryKindOfFrameIsCounted) {
  const std::string join = Message(online::TJoin{"Cy"}, 1);
  std::string fourParts = ClientFrame(0x02, join.substr(0, 3));
  fourParts += ClientFrame(0x00, join.substr(3, 3)) + ClientFrame(0x89, "") +
               ClientFrame(0x00, join.substr(6, 3)) + ClientFrame(0x80, join.substr(9));
  const auto many = [](const std::string& one, int n) {
    std::string all;
    for (int i = 0; i < n; ++i) all += one;
    return all;
  };
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Why;  // null: accepted
  } cases[] = {
      {"pongs", many(ClientFrame(0x8a, "x"), 100), "too many frames"},
      {"pings", many(ClientFrame(0x89, ""), 100), "too many frames"},
      {"empty continuations", ClientFrame(0x02, "") + many(ClientFrame(0x00, ""), 100),
       "a message in too many frames"},
      {"a message in five parts",
       ClientFrame(0x02, "") + many(ClientFrame(0x00, ""), 3) + ClientFrame(0x80, join),
       "a message in too many frames"},
      {"a message in four parts, a ping between", fourParts, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRaw raw(Server.Port());
    // Not seated: the frames come before any message the table would judge.
    ASSERT_TRUE(raw.Send(UpgradeRequest(Code)));
    ASSERT_TRUE(raw.ReadUntil("\r\n\r\n"));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(raw.Send(c.Bytes));
    if (c.Why == nullptr) {
      // The message, whole, took a seat.
      EXPECT_TRUE(Welcomed(raw));
      (void)testing::internal::GetCapturedStderr();
      continue;
    }
    EXPECT_TRUE(raw.ReadToEnd());
    // The line is written before the table forgets the socket.
    bool gone = false;
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (!gone && Clock::now() < until)
      Server.OnLoop([&](server::TTableRegistry& tables) { gone = tables.Sockets() == 0; });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(gone);
    EXPECT_NE(log.find(c.Why), std::string::npos) << log;
  }
}

server::TLimits ShortSilence() {
  server::TLimits limits;
  limits.SocketIdleMs = 1200;
  return limits;
}

class Silence : public TStrict {
 protected:
  Silence() : TStrict(ShortSilence()) {}
};

// A socket that sends all the while but never answers a ping is cut after
// the silence limit; a client that answers plays on.
TEST_F(Silence, NoAnswerToAPingIsSilenceWhateverElseComes) {
  TSeated ann;
  ASSERT_TRUE(ann.Join(Server.Port(), Code, "Ann"));
  TRaw raw(Server.Port());
  ASSERT_TRUE(Sit(raw, "Cy"));
  testing::internal::CaptureStderr();
  const auto start = Clock::now();
  bool ended = false;
  // Pings of its own, five a second (under every rate), and never a pong.
  while (!ended && Clock::now() - start < std::chrono::seconds(10)) {
    raw.Send(ClientFrame(0x89, "still here"));
    ASSERT_TRUE(ann.PlayOn());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Server.OnLoop([&](server::TTableRegistry& tables) { ended = tables.Sockets() == 1; });
  }
  const double after = std::chrono::duration<double>(Clock::now() - start).count();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ann.PlayOn());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ended) << after << " s";
  EXPECT_GE(after, 1.0);
  EXPECT_NE(log.find("answered no ping in"), std::string::npos) << log;
  EXPECT_FALSE(ann.Client.Ended());
}

server::TLimits SmallQueue() {
  server::TLimits limits;
  limits.MaxQueuedBytes = 4096;
  limits.SocketSendBuffer = 4096;
  return limits;
}

class SlowReader : public TStrict {
 protected:
  SlowReader() : TStrict(SmallQueue()) {}
};

// A socket that never reads what it is sent is cut once the server's queue
// and the kernel's unsent bytes for it pass the cap.
TEST_F(SlowReader, IsCutAtTheCapKernelBytesIncluded) {
  TSeated ann;
  ASSERT_TRUE(ann.Join(Server.Port(), Code, "Ann"));
  TRaw raw(Server.Port(), "", 1);  // the smallest receive buffer the kernel gives
  ASSERT_TRUE(Sit(raw, "Cy"));
  testing::internal::CaptureStderr();
  // Ann, the host, sets the level 25 times a second; each change is told to
  // every seat, and Cy reads none of it.
  bool cut = false;
  size_t told = 0;
  const auto start = Clock::now();
  for (int i = 0; !cut && Clock::now() - start < std::chrono::seconds(60); ++i) {
    const auto level = static_cast<uint8_t>(i % 10 + 1);
    ann.Client.Send(online::TLevel{level});
    ASSERT_TRUE(ann.PumpUntil([&] { return ann.Seats.Level == level; }));
    told += online::Encode(ann.Seats, 1).size() + 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Server.OnLoop([&](server::TTableRegistry& tables) { cut = tables.Sockets() < 2; });
  }
  const std::string log = testing::internal::GetCapturedStderr();
  std::printf("a socket that never reads: cut after about %zu bytes were sent to it\n", told);
  EXPECT_TRUE(cut);
  EXPECT_NE(log.find("does not read what it is sent"), std::string::npos) << log;
  EXPECT_FALSE(ann.Client.Ended());
}

}  // namespace
}  // namespace servertest
