// What a process behind a proxy needs: codes that name it, and the proxy's
// PROXY header saying whose each connection is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/entropy.h"
#include "server/options.h"
#include "server/proxy_header.h"
#include "server/table_registry.h"
#include "tests/server/harness.h"
#include "tests/server/raw.h"

namespace servertest {
namespace {

using server::TProxied;

TEST(CodePrefix, EveryCodeOfTheProcessBeginsWithIt) {
  for (const char* prefix : {"a", "z9"}) {
    server::TTableRegistry tables({}, prefix);
    for (int i = 0; i < 20; ++i) {
      std::string code;
      // Sources a0 to a19 are all different, so no address holds more than one table and the limit
      // per address stays out of the way.
      ASSERT_EQ(tables.Create(std::string("a").append(std::to_string(i)), 0, code),
                server::TCreated::Yes);
      EXPECT_TRUE(code.starts_with(prefix)) << code;
      EXPECT_TRUE(server::ValidCode(code)) << code;
    }
  }
  // The rest stays random: two letters leave 40 bits.
  EXPECT_NE(server::NewCode("ab"), server::NewCode("ab"));
  // One or two characters from the codes' own alphabet pass; l, o, 0 and 1 are not in it, nor are
  // capitals.
  for (const char* good : {"a", "9", "ab", "x2"}) EXPECT_TRUE(server::ValidPrefix(good)) << good;
  for (const char* bad : {"", "abc", "l", "o", "0", "1", "A", "a-", " a"})
    EXPECT_FALSE(server::ValidPrefix(bad)) << bad;
}

TEST(CodePrefix, OptionsForAProcessBehindAProxy) {
  const char* args[] = {"quorvane-server", "--code-prefix", "q", "--proxy-protocol"};
  // The count includes the program's name, as in main: 4 here, and 1 for the plain call below.
  const auto parsed = server::ParseOptions(4, args);
  ASSERT_TRUE(std::holds_alternative<server::TOptions>(parsed));
  EXPECT_EQ(std::get<server::TOptions>(parsed).CodePrefix, "q");
  EXPECT_TRUE(std::get<server::TOptions>(parsed).ProxyProtocol);
  const char* plain[] = {"quorvane-server"};
  // std::get throws if the parser gave anything but options, which fails the test without an
  // assertion of its own.
  const auto none = std::get<server::TOptions>(server::ParseOptions(1, plain));
  EXPECT_EQ(none.CodePrefix, "");
  EXPECT_FALSE(none.ProxyProtocol);
}

// A version 2 header: command, family, then the body.
std::vector<uint8_t> Header(uint8_t command, uint8_t family, std::vector<uint8_t> body) {
  // The first twelve bytes are the fixed signature. The last two give the body's length alone,
  // high byte first: the 12 bytes of Tcp4 give 00 0C, a body of 600 gives 02 58. The length is
  // taken from the body as passed, so a case that needs a wrong one must alter the finished
  // header.
  std::vector<uint8_t> h{0x0D,
                         0x0A,
                         0x0D,
                         0x0A,
                         0x00,
                         0x0D,
                         0x0A,
                         0x51,
                         0x55,
                         0x49,
                         0x54,
                         0x0A,
                         command,
                         family,
                         static_cast<uint8_t>(body.size() >> 8),
                         static_cast<uint8_t>(body.size())};
  for (const uint8_t b : body) h.push_back(b);
  return h;
}
// Source 10.1.2.3, destination 127.0.0.1, ports 40000 and 8000.
const std::vector<uint8_t> Tcp4{10, 1, 2, 3, 127, 0, 0, 1, 0x9c, 0x40, 0x1f, 0x40};

TEST(ProxyHeader, TheClientsAddressOrNothing) {
  // 16 bytes of source, 16 of destination and two ports of 2 bytes make 36. Only the source is
  // filled in: bytes 0 to 3 and byte 15 spell 2001:db8::7.
  std::vector<uint8_t> tcp6(36, 0);
  tcp6[0] = 0x20;
  tcp6[1] = 0x01;
  tcp6[2] = 0x0d;
  tcp6[3] = 0xb8;
  tcp6[15] = 7;
  std::vector<uint8_t> withExtras = Tcp4;  // what a proxy may add after the addresses
  // Four more bytes make the stated length 16, so the parser must accept a body longer than the 12
  // it needs and still read the address from its start.
  for (const int b : {0x04, 0x00, 0x01, 0x00}) withExtras.push_back(static_cast<uint8_t>(b));
  std::vector<uint8_t> wrongSignature = Header(0x21, 0x11, Tcp4);
  // Index 5 lies within the signature, where 0x0D belongs; everything after it stays valid, so
  // only the signature can be the reason for refusal.
  wrongSignature[5] = 0x0E;
  std::vector<uint8_t> shortOfItsLength = Header(0x21, 0x11, Tcp4);
  // Removed after the length was written: the header still promises 12 bytes but 11 follow.
  shortOfItsLength.pop_back();
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    TProxied::TKind Kind;
    std::string Address;
  } cases[] = {
      {"TCP over IPv4", Header(0x21, 0x11, Tcp4), TProxied::Client, "10.1.2.3"},
      {"TCP over IPv6", Header(0x21, 0x21, tcp6), TProxied::Client, "2001:db8::7"},
      {"addresses and more", Header(0x21, 0x11, withExtras), TProxied::Client, "10.1.2.3"},
      {"the proxy's own (a health check)", Header(0x20, 0x00, {}), TProxied::Local, ""},
      {"no address family", Header(0x21, 0x00, {}), TProxied::Local, ""},
      {"version 1's text",
       {'P', 'R', 'O', 'X', 'Y', ' ', 'T', 'C', 'P', '4', ' ', '1', '.', '2', '.', '3', '\r', '\n'},
       TProxied::Bad,
       ""},
      {"a request instead",
       {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '1', '\r', '\n'},
       TProxied::Bad,
       ""},
      {"wrong signature", wrongSignature, TProxied::Bad, ""},
      {"version 1 in a version 2 header", Header(0x11, 0x11, Tcp4), TProxied::Bad, ""},
      {"an unknown command", Header(0x22, 0x11, Tcp4), TProxied::Bad, ""},
      {"IPv4 body too short", Header(0x21, 0x11, {10, 1, 2, 3}), TProxied::Bad, ""},
      {"IPv6 body too short", Header(0x21, 0x21, Tcp4), TProxied::Bad, ""},
      {"short of its length", shortOfItsLength, TProxied::Bad, ""},
      {"a body over the limit", Header(0x21, 0x11, std::vector<uint8_t>(600, 1)), TProxied::Bad,
       ""},
      {"shorter than the fixed part", std::vector<uint8_t>(Tcp4.begin(), Tcp4.begin() + 8),
       TProxied::Bad, ""},
  };
  for (const TCase& c : cases) {
    const TProxied got = server::ParseProxyHeader(c.Bytes);
    EXPECT_EQ(got.Kind, c.Kind) << c.Name;
    // Checked for the Local and Bad cases too, where the address must stay empty.
    EXPECT_EQ(got.Address, c.Address) << c.Name;
  }
}

std::string WithHeader(std::vector<uint8_t> header, const std::string& request) {
  // Built from iterators, which keeps the zero bytes inside the header; a C string would end at
  // the first one.
  return std::string(header.begin(), header.end()) + request;
}

// Connection: close makes the server end the connection after its answer, which is what ReadToEnd
// waits for.
const std::string Post =
    "POST /tables HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";

int Status(const std::string& reply) {
  // "HTTP/1.1 " is 9 characters long, so in "HTTP/1.1 201 Created" the three from index 9 are 201.
  // An empty or foreign reply gives 0, which matches no expected status.
  return reply.starts_with("HTTP/1.1 ") ? std::stoi(reply.substr(9, 3)) : 0;
}

TEST(ProxyHeader, TheLimitsPerAddressCountTheClientsItNames) {
  server::TLimits limits;
  limits.MaxTablesPerAddress = 2;
  TRunning server(limits, "", true);
  std::vector<uint8_t> other = Tcp4;
  other[3] = 4;  // 10.1.2.4
  // The proxy's connections all come from one address; the header tells
  // the clients apart.
  const struct {
    // These members share their names with the functions Header and Status, but the initialisers
    // lie outside the struct and still call the function.
    std::vector<uint8_t> Header;
    int Status;
  } requests[] = {
      {Header(0x21, 0x11, Tcp4), 201}, {Header(0x21, 0x11, Tcp4), 201},
      {Header(0x21, 0x11, Tcp4), 429}, {Header(0x21, 0x11, other), 201},
      {Header(0x20, 0x00, {}), 201},  // the proxy's own: counted as 127.0.0.1
  };
  for (const auto& r : requests) {
    // A new connection for each request, because the header names the client once, at the start of
    // a connection.
    TRaw raw(server.Port());
    ASSERT_TRUE(raw.Ok() && raw.Send(WithHeader(r.Header, Post)) && raw.ReadToEnd());
    EXPECT_EQ(Status(raw.Got()), r.Status) << raw.Got();
  }
  // Without the header, or with a broken one, nothing is answered.
  testing::internal::CaptureStderr();
  // A request with no header, a header whose IPv4 body has 2 bytes instead of 12, and 40 zero
  // bytes, which are more than the fixed 16 and so fail by content, not by length.
  for (const std::string& bytes :
       {Post, WithHeader(Header(0x21, 0x11, {10, 1}), Post), std::string(40, '\0')}) {
    TRaw raw(server.Port());
    ASSERT_TRUE(raw.Ok() && raw.Send(bytes));
    // True only if the server ended the connection; silence until the timeout would fail here,
    // though Got would be just as empty.
    EXPECT_TRUE(raw.ReadToEnd());
    EXPECT_EQ(raw.Got(), "");
  }
  const std::string log = testing::internal::GetCapturedStderr();
  // One line for each of the three connections. Nothing but their end is waited for, so the server
  // has to write the line before it closes.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
  EXPECT_NE(log.find("no PROXY protocol v2 header"), std::string::npos) << log;
}

}  // namespace
}  // namespace servertest
