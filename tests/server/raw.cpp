#include "tests/server/raw.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace servertest {

TRaw::TRaw(uint16_t port, const std::string& from) {
  Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (Fd < 0) return;
  if (!from.empty()) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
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

bool TRaw::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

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

THttpReply Http(uint16_t port, const std::string& request, const std::string& from) {
  THttpReply reply;
  TRaw raw(port, from);
  if (!raw.Ok() || !raw.Send(request) || !raw.ReadToEnd()) return reply;
  const std::string& got = raw.Got();
  const size_t end = got.find("\r\n\r\n");
  if (got.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return reply;
  reply.Status = std::stoi(got.substr(9, 3));
  reply.Head = got.substr(0, end);
  reply.Body = got.substr(end + 4);
  return reply;
}

THttpReply Get(uint16_t port, const std::string& target, const std::string& extraHeaders) {
  return Http(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                        extraHeaders + "\r\n");
}

std::string CreateTable(uint16_t port, int* status, const std::string& from) {
  const THttpReply reply = Http(
      port,
      "POST /tables HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
      from);
  if (status != nullptr) *status = reply.Status;
  return reply.Status == 201 ? reply.Body : std::string();
}

}  // namespace servertest
