#pragma once

// Every table of the server, by code, and which socket speaks at which
// table. No network and no clock of its own: the caller hands in each
// socket's frames and the time, and the tables answer through the sockets'
// TSink. Also what a table costs: how many, per address, and when an
// unused one is dropped.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/entropy.h"
#include "server/limits.h"
#include "server/table.h"

namespace server {

// A table socket, as the tables see it.
class TSink {
 public:
  virtual ~TSink() = default;
  virtual void Send(std::vector<uint8_t> frame) = 0;
  // Closes once what was sent is out. Must not call back into TTableRegistry: the
  // socket is already forgotten there.
  virtual void Close(const char* why) = 0;
};

enum class TCreated { Yes, ServerFull, AddressFull };

class TTableRegistry {
 public:
  // Every code made begins with `codePrefix` (ValidPrefix, or empty).
  explicit TTableRegistry(const TLimits& limits, std::string codePrefix = {});
  TTableRegistry(const TTableRegistry&) = delete;
  TTableRegistry& operator=(const TTableRegistry&) = delete;

  // A new table, made for `address`; its code in `code`.
  TCreated Create(const std::string& address, int64_t now, std::string& code);
  // A socket at table `code`; 0 if there is no such table. At a table with
  // MaxSocketsPerTable sockets, its oldest socket that holds no seat is
  // closed to make room.
  TConn Open(std::string_view code, TSink& sink, int64_t now);
  void Receive(TConn conn, std::span<const uint8_t> frame, int64_t now);
  // The socket is gone; nothing is sent to its sink any more.
  void Closed(TConn conn, int64_t now);
  // Runs every table whose time has come and drops the unused ones. Returns
  // when to be called next; -1 for never (until the next event).
  int64_t Tick(int64_t now);
  // When to be called next, as far as the tables touched by events since the
  // last Tick or hint go; -1 if none needs it.
  int64_t TakeWakeHint();

  const TTable* Find(std::string_view code) const;
  // Whether the socket holds a seat at its table.
  bool Seated(TConn conn) const;
  size_t Count() const { return Tables.size(); }
  size_t Sockets() const { return Routes.size(); }

 private:
  struct TEntry {
    TTableRandom Random;
    TTable Table;
    std::string Creator;
    int64_t LastHeard = 0;    // the last message a seat sent, or the creation
    int64_t EmptySince = -1;  // nobody seated or away since
    int64_t LastPerson = -1;  // when a person last held a seat here
    std::set<TConn> Sockets;  // oldest first
    TEntry(TTokenSource& tokens, std::string creator, int64_t now)
        : Table(Random, tokens), Creator(std::move(creator)), LastHeard(now), EmptySince(now) {}
  };
  struct TRoute {
    TEntry* Entry;
    TSink* Sink;
  };

  // Sends what the table says and forgets the sockets it closes.
  void Deliver(TEntry& e);
  void Touched(TEntry& e, int64_t now);
  void Refresh(TEntry& e, int64_t now);
  int64_t WakeOf(const TEntry& e, int64_t now) const;
  using TMap = std::map<std::string, std::unique_ptr<TEntry>, std::less<>>;
  void Drop(TMap::iterator it, const char* why);

  TLimits Limits;
  std::string CodePrefix;
  TEntropyTokens Tokens;
  TMap Tables;
  std::map<std::string, size_t> MadeBy;  // tables open per creating address
  std::map<TConn, TRoute> Routes;
  TConn LastConn = 0;
  int64_t Hint = -1;
};

}  // namespace server
