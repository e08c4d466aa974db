#pragma once

// The PROXY protocol's version 2 header, which a proxy in front of the
// server (HAProxy's send-proxy-v2) sends first on every connection it opens:
// who the client is, so that the limits per address count clients and not
// the proxy. Reading the socket is the server's; this only judges bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace server {

// The fixed part: the signature, version and command, family, length.
constexpr size_t ProxyFixedSize = 16;
// Addresses and whatever the proxy adds after them; more is not a proxy's.
constexpr size_t ProxyMaxBody = 512;

// How many bytes follow the fixed part; -1 if it is not a version 2 header.
int ProxyBodySize(std::span<const uint8_t, ProxyFixedSize> fixed);

struct TProxied {
  enum TKind { Bad, Local, Client } Kind = Bad;
  std::string Address;  // the client's, for Client
};

// The whole header (fixed part and body). Local: the proxy speaks for
// itself (its health checks), or names no TCP client.
TProxied ParseProxyHeader(std::span<const uint8_t> header);

}  // namespace server
