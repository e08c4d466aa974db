#pragma once

// What one client may cost the server. Every limit closes or refuses only
// the connection or request that passed it. Addresses are counted by source
// (source.h): an IPv4 address, or an IPv6 /64.
#include <cstddef>
#include <cstdint>

#include "online/protocol.h"

namespace server {

// Table messages per socket per second, counted by the table itself
// (TTable::MaxMessagesPerSecond), garbage included.
constexpr int TableMessagesPerSecond = 30;

struct TLimits {
  // Tables open at once, over the whole server and per source that made them.
  size_t MaxTables = 2000;
  size_t MaxTablesPerAddress = 16;
  // Open connections (page requests and table sockets alike), per source and
  // over all. Friends behind one router share an address: four players with a
  // few tabs each stay well under it.
  size_t MaxConnectionsPerAddress = 32;
  size_t MaxConnections = 8000;
  // Above MaxConnections, room for players coming back to their seats: such
  // a connection may only take back a seat (Rejoin) within SitDownMs. Each
  // source takes a place there at most once in SitDownMs; when the room is
  // full, the oldest connection in it that holds no seat yet makes way.
  size_t ReservedForRejoin = 64;
  // Sockets at one table at once; a new one past it ends the table's oldest
  // socket that holds no seat (seats are never taken from anyone).
  size_t MaxSocketsPerTable = 12;
  // A table socket that holds no seat this long after opening is closed.
  int64_t SitDownMs = 5'000;
  // Page requests, and WebSocket frames of every kind (pings, pongs, closes,
  // continuations), per connection per second. The table's own messages are
  // counted by the table (TableMessagesPerSecond).
  int MaxRequestsPerSecond = 30;
  int MaxFramesPerSecond = 60;
  // Frames one WebSocket message may be split into.
  int MaxFramesPerMessage = 4;
  // Bytes waiting to be sent to a connection that does not read them: the
  // server's own queue and what the kernel holds unsent, together. The
  // kernel's send buffer of a table socket is kept small (SO_SNDBUF) so that
  // a socket that never reads costs the machine little.
  size_t MaxQueuedBytes = 64 * 1024;
  int SocketSendBuffer = 16 * 1024;
  // A table nobody sits at or waits for is dropped after this (counted from
  // when the last person was there, or from its making); one where nothing
  // was said and no round ran for IdleTableMs, too. Sockets that hold no seat
  // do not keep a table, and neither do refused messages.
  int64_t EmptyTableMs = 60'000;
  // How long a seat whose socket ended waits for its player's Rejoin: what
  // the clients' reconnecting is measured against.
  int64_t SeatAwayMs = online::AwayMs;
  int64_t IdleTableMs = 30 * 60'000;
  // A page request's headers and body.
  size_t MaxHeaderBytes = 8 * 1024;
  size_t MaxBodyBytes = 1024;
  // A page request's headers must arrive within this; a socket's opening too.
  int64_t RequestTimeoutMs = 10'000;
  // However slowly a client reads, a response ends within this.
  int64_t ResponseTimeoutMs = 60'000;
  // A table socket that answers no ping for this long is cut, whatever else
  // it sends.
  int64_t SocketIdleMs = 60'000;
  // A source that passes a limit is logged at most LogBurst times per
  // LogEveryMs, with the count of lines left out.
  int64_t LogEveryMs = 10'000;
  int LogBurst = 5;
};

}  // namespace server
