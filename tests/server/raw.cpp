/*
 * Blocking socket helpers with which tests talk to the server byte by byte. TRaw owns one
 * connection to the loopback address and gathers what it reads in Received, which the waiting
 * methods search or extend. Http sends a whole request over such a connection and splits the
 * reply, and Get and CreateTable build on it. The remaining functions only build or parse bytes,
 * so a test can alter them before sending.
 */
#include "tests/server/raw.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace servertest {

// Any failed step leaves Fd at -1, which the destructor skips. The source port is used only when a
// source address is given as well.
TRaw::TRaw(uint16_t port, const std::string& from, int receiveBuffer, uint16_t fromPort) {
  Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (Fd < 0) return;
  // Set before connecting, since the receive window is negotiated during the handshake.
  if (receiveBuffer > 0)
    ::setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  if (fromPort > 0) {
    const int on = 1;
    ::setsockopt(Fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Lingering for zero seconds makes close reset the connection, so the port does not stay in
    // TIME_WAIT and can be bound again soon.
    const linger reset{1, 0};
    ::setsockopt(Fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  }
  if (!from.empty()) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_port = htons(fromPort);
    if (::inet_pton(AF_INET, from.c_str(), &source.sin_addr) != 1 ||
        ::bind(Fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0) {
      ::close(Fd);
      Fd = -1;
      return;
    }
  }
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(Fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
    ::close(Fd);
    Fd = -1;
  }
}

TRaw::~TRaw() {
  if (Fd >= 0) ::close(Fd);
}

// send may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL turns a
// closed peer into a false result where SIGPIPE would end the test process. After false, some
// bytes may already have gone out.
bool TRaw::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Searches everything received so far, so text that came with an earlier read succeeds at once.
// The deadline covers the whole call, not each poll. An empty text means waiting for the end: the
// peer closing then gives true, but gives false when a text was still awaited.
bool TRaw::ReadUntil(std::string_view text, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (text.empty() || Received.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          until - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    pollfd p{Fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[4096];
    const ssize_t n = ::recv(Fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text.empty();  // ended (reset counts as ended)
    Received.append(chunk, static_cast<size_t>(n));
  }
  return true;
}

bool TRaw::ReadToEnd(int ms) { return ReadUntil({}, ms); }

// Takes at most one chunk. False covers a timeout, an error and the end of the connection alike.
bool TRaw::ReadSome(int ms) {
  pollfd p{Fd, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0) return false;
  char chunk[4096];
  const ssize_t n = ::recv(Fd, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  Received.append(chunk, static_cast<size_t>(n));
  return true;
}

// The request has to make the server close the connection, as the reply is read to its end. On any
// failure the reply is returned as default-constructed.
THttpReply Http(uint16_t port, const std::string& request, const std::string& from) {
  THttpReply reply;
  TRaw raw(port, from);
  if (!raw.Ok() || !raw.Send(request) || !raw.ReadToEnd()) return reply;
  const std::string& got = raw.Got();
  const size_t end = got.find("\r\n\r\n");
  if (got.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return reply;
  // The status follows the nine characters "HTTP/1.1 ", so "HTTP/1.1 404" gives 404.
  reply.Status = std::stoi(got.substr(9, 3));
  reply.Head = got.substr(0, end);
  reply.Body = got.substr(end + 4);
  return reply;
}

// Extra headers must each end with their own line break, because the last one added here closes
// the head.
THttpReply Get(uint16_t port, const std::string& target, const std::string& extraHeaders) {
  return Http(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                        extraHeaders + "\r\n");
}

// Builds a masked WebSocket frame, with the caller choosing the whole first byte. Lengths from 126
// take two more bytes, high one first: 300 becomes 0x01 0x2c. Payloads must stay below 65536
// bytes, as the longer length form is not written.
std::string ClientFrame(uint8_t first, std::string_view payload) {
  static constexpr uint8_t Key[4] = {0x1f, 0x2e, 0x3d, 0x4c};
  std::string frame(1, static_cast<char>(first));
  if (payload.size() < 126) {
    frame += static_cast<char>(0x80 | payload.size());
  } else {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(payload.size() >> 8);
    frame += static_cast<char>(payload.size() & 0xff);
  }
  frame.append(reinterpret_cast<const char*>(Key), 4);
  for (size_t i = 0; i < payload.size(); ++i)
    frame += static_cast<char>(static_cast<uint8_t>(payload[i]) ^ Key[i % 4]);
  return frame;
}

// The bytes must start at a frame, after any HTTP reply. Server frames carry no mask, so the
// payload follows the length directly: a length byte of 3 makes a frame of 5 bytes. An incomplete
// frame at the end is left out.
std::vector<TServerFrame> ServerFrames(std::string_view bytes) {
  std::vector<TServerFrame> frames;
  while (bytes.size() >= 2) {
    size_t length = static_cast<uint8_t>(bytes[1]) & 0x7f;
    size_t head = 2;
    if (length == 126) {
      if (bytes.size() < 4) break;
      length = size_t{static_cast<uint8_t>(bytes[2])} << 8 | static_cast<uint8_t>(bytes[3]);
      head = 4;
    }
    if (bytes.size() < head + length) break;
    frames.push_back({static_cast<uint8_t>(bytes[0]), std::string(bytes.substr(head, length))});
    bytes.remove_prefix(head + length);
  }
  return frames;
}

std::string ProxyHeader(const std::string& address) {
  // The length is given explicitly because the signature contains a zero byte. The thirteenth byte
  // holds version 2 and the PROXY command.
  std::string header("\r\n\r\n\0\r\nQUIT\n\x21", 13);
  uint8_t bytes[16] = {};
  const bool v6 = address.find(':') != std::string::npos;
  if (::inet_pton(v6 ? AF_INET6 : AF_INET, address.c_str(), bytes) != 1) return {};
  const size_t size = v6 ? 16 : 4;
  header += static_cast<char>(v6 ? 0x21 : 0x11);
  // Two addresses and two ports of two bytes each: 12 bytes for IPv4, 36 for IPv6.
  const size_t body = 2 * size + 4;
  header += static_cast<char>(body >> 8);
  header += static_cast<char>(body & 0xff);
  header.append(reinterpret_cast<const char*>(bytes), size);  // source
  uint8_t local[16] = {};
  local[v6 ? 15 : 0] = v6 ? 1 : 127;
  if (!v6) local[3] = 1;
  header.append(reinterpret_cast<const char*>(local), size);  // destination
  header += "\x9c\x40\x1f\x40";                               // ports
  return header;
}

std::string UpgradeRequest(const std::string& code, const std::string& key) {
  return "GET /table?code=" + code +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: " +
         key + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

// Returns the new table's code, or an empty string for any status but 201; the optional pointer
// tells the caller which status it was.
std::string CreateTable(uint16_t port, int* status, const std::string& from) {
  const THttpReply reply = Http(
      port,
      "POST /tables HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
      from);
  if (status != nullptr) *status = reply.Status;
  return reply.Status == 201 ? reply.Body : std::string();
}

}  // namespace servertest
