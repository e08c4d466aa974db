/*
 * Judges a PROXY header in two steps, because only its first 16 bytes tell its length:
 * ProxyBodySize says how much more to read, then ParseProxyHeader takes the whole and finds the
 * client. The second step repeats the first one's checks, so it does not depend on the caller
 * having made them.
 */
#include "server/proxy_header.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>

namespace server {

namespace {
constexpr std::array<uint8_t, 12> Signature{0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D,
                                            0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};
constexpr uint8_t CommandLocal = 0x20, CommandProxy = 0x21;
constexpr uint8_t TcpOver4 = 0x11, TcpOver6 = 0x21;
}  // namespace

int ProxyBodySize(std::span<const uint8_t, ProxyFixedSize> fixed) {
  if (!std::equal(Signature.begin(), Signature.end(), fixed.begin())) return -1;
  if (fixed[12] != CommandLocal && fixed[12] != CommandProxy) return -1;
  const size_t size = size_t{fixed[14]} << 8 | fixed[15];
  // TProxyRead's buffer has room for ProxyMaxBody bytes after the fixed part, so a larger size
  // must not get through.
  return size > ProxyMaxBody ? -1 : static_cast<int>(size);
}

TProxied ParseProxyHeader(std::span<const uint8_t> header) {
  if (header.size() < ProxyFixedSize) return {};
  const int body = ProxyBodySize(header.first<ProxyFixedSize>());
  if (body < 0 || header.size() != ProxyFixedSize + static_cast<size_t>(body)) return {};
  const auto rest = header.subspan(ProxyFixedSize);
  const uint8_t family = header[13];
  // Tested before the family, so any addresses that come with it are ignored.
  if (header[12] == CommandLocal) return {TProxied::Local, {}};
  char text[INET6_ADDRSTRLEN] = {};
  // Source address, destination address, source port, destination port.
  if (family == TcpOver4) {
    // Two addresses of 4 bytes and two ports of 2 make 12; anything after them is ignored.
    if (rest.size() < 12 || inet_ntop(AF_INET, rest.data(), text, sizeof text) == nullptr)
      return {};
    return {TProxied::Client, text};
  }
  if (family == TcpOver6) {
    // Here 16 + 16 + 2 + 2 make 36.
    if (rest.size() < 36 || inet_ntop(AF_INET6, rest.data(), text, sizeof text) == nullptr)
      return {};
    return {TProxied::Client, text};
  }
  // Another family (a socket file, or none): the receiver uses the
  // connection's own address, as the protocol says.
  return {TProxied::Local, {}};
}

}  // namespace server
