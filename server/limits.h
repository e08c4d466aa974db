#pragma once

// What one client may cost the server. Every limit closes or refuses only
// the connection or request that passed it.
#include <cstddef>
#include <cstdint>

namespace server {

struct TLimits {
  // Tables open at once, over the whole server and per address that made them.
  size_t MaxTables = 2000;
  size_t MaxTablesPerAddress = 16;
  // Open connections (page requests and table sockets alike), per address and
  // over all. Friends behind one router share an address: four players with a
  // few tabs each stay well under it.
  size_t MaxConnectionsPerAddress = 32;
  size_t MaxConnections = 8000;
  // Page requests, and WebSocket pings, per connection per second. The
  // table's own frames are counted by the table (TTable::MaxMessagesPerSecond).
  int MaxRequestsPerSecond = 30;
  // Bytes waiting to be sent to a connection that does not read them.
  size_t MaxQueuedBytes = 64 * 1024;
  // A table nobody sits at, waits for or is connected to is dropped after this;
  // one where nothing was said and no round ran for IdleTableMs, too.
  int64_t EmptyTableMs = 60'000;
  int64_t IdleTableMs = 30 * 60'000;
  // A page request's headers must arrive within this; a socket's opening too.
  int64_t RequestTimeoutMs = 10'000;
  // A table socket that answers no ping for this long is gone.
  int64_t SocketIdleMs = 60'000;
};

}  // namespace server
