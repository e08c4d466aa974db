#pragma once

// A bad network between the tests' clients and the server: a TCP relay on
// 127.0.0.1 that delays, stalls and cuts. TCP itself never loses, duplicates
// or reorders bytes within a connection, so those are not modelled: what a
// player on a poor line meets is bytes arriving late (delay), late by
// varying amounts (jitter, which may only stretch the gaps between chunks:
// a chunk never overtakes the one read before it), nothing at all for a
// while (a stall, both ways), and the connection gone (a cut, both sockets
// closed, whatever was in flight lost).
#include <cstdint>
#include <memory>

namespace servertest {

enum class TWay { Up, Down };  // Up: client to server

class TFaultProxy {
 public:
  // Listens on a port of 127.0.0.1 the system picks and relays every
  // connection to 127.0.0.1:`serverPort`, on a thread of its own.
  explicit TFaultProxy(uint16_t serverPort);
  ~TFaultProxy();
  TFaultProxy(const TFaultProxy&) = delete;
  TFaultProxy& operator=(const TFaultProxy&) = delete;

  uint16_t Port() const { return ThePort; }
  // Each chunk read from then on is held `ms` plus a draw in [-jitter,
  // jitter] before it is passed on, but never passes the one before it.
  void SetDelay(TWay way, int ms, int jitterMs = 0);
  // From now, for `ms`, no byte is passed either way; what is read meanwhile
  // waits and goes after.
  void Stall(int ms);
  // Closes both sockets of every connection open now; what it held is lost.
  void Cut();
  // Bytes read from one side, and bytes passed on to the other, over every
  // connection so far.
  uint64_t Read(TWay way) const;
  uint64_t Passed(TWay way) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl;
  uint16_t ThePort = 0;
};

}  // namespace servertest
