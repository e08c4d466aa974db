/*
 * Keeps the server's tables by code and routes each socket's frames to the table it joined. Open,
 * Receive and Closed pass an event to the table, then Deliver carries out what the table queued,
 * and Touched works out when that table next needs the clock. Tick does the timed work and drops
 * tables that stayed empty or unheard too long. The caller supplies the time and schedules Tick
 * from its return value and from TakeWakeHint.
 */
#include "server/tables.h"

#include <algorithm>
#include <utility>

namespace server {

namespace {
// A negative time means no deadline, so it loses to a real one: -1 and 500 give 500, 300 and 500
// give 300.
int64_t Earliest(int64_t a, int64_t b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}
}  // namespace

TTables::TTables(const TLimits& limits, std::string codePrefix)
    : Limits(limits), CodePrefix(std::move(codePrefix)) {}

TCreated TTables::Create(const std::string& address, int64_t now, std::string& code) {
  if (Tables.size() >= Limits.MaxTables) return TCreated::ServerFull;
  size_t& made = MadeBy[address];
  if (made >= Limits.MaxTablesPerAddress) return TCreated::AddressFull;
  do code = NewCode(CodePrefix);
  while (Tables.contains(code));
  // Counted only once both limits have passed; Drop takes it back.
  made += 1;
  auto& e = Tables[code] = std::make_unique<TEntry>(Tokens, address, now);
  Touched(*e, now);
  return TCreated::Yes;
}

TConn TTables::Open(std::string_view code, TSink& sink, int64_t now) {
  const auto it = Tables.find(code);
  if (it == Tables.end()) return 0;
  TEntry& e = *it->second;
  // Ids are never handed out twice while the server runs: 2^32 sockets apart.
  do LastConn += 1;
  while (LastConn == 0 || Routes.contains(LastConn));
  // The route must stand before the table hears of the socket, as Deliver skips ids without one.
  Routes[LastConn] = {&e, &sink};
  e.Conns += 1;
  e.Table.Open(LastConn, now);
  Deliver(e);
  Touched(e, now);
  return LastConn;
}

void TTables::Receive(TConn conn, std::span<const uint8_t> frame, int64_t now) {
  const auto it = Routes.find(conn);
  if (it == Routes.end()) return;
  TEntry& e = *it->second.Entry;
  e.LastHeard = now;
  e.Table.Receive(conn, frame, now);
  Deliver(e);
  Touched(e, now);
}

void TTables::Closed(TConn conn, int64_t now) {
  const auto it = Routes.find(conn);
  if (it == Routes.end()) return;
  TEntry& e = *it->second.Entry;
  // With the route gone first, nothing the table queues in answer can reach the departed socket's
  // sink.
  Routes.erase(it);
  e.Conns -= 1;
  e.Table.Closed(conn, now);
  Deliver(e);
  Touched(e, now);
}

void TTables::Deliver(TEntry& e) {
  TOutbox out = e.Table.TakeOutbox();
  // Sends go before closes, so a socket's last frames still find its route.
  for (TSend& send : out.Sends) {
    const auto it = Routes.find(send.Conn);
    if (it != Routes.end()) it->second.Sink->Send(std::move(send.Bytes));
  }
  for (const TCloseConn& close : out.Closes) {
    const auto it = Routes.find(close.Conn);
    if (it == Routes.end()) continue;
    TSink* sink = it->second.Sink;
    Routes.erase(it);
    e.Conns -= 1;
    sink->Close(close.Why);
  }
}

void TTables::Touched(TEntry& e, int64_t now) {
  // An empty spell keeps its first moment: empty at 1000 and touched again at 4000, it still
  // counts from 1000.
  if (!e.Table.Empty() || e.Conns > 0)
    e.EmptySince = -1;
  else if (e.EmptySince < 0)
    e.EmptySince = now;
  Hint = Earliest(Hint, WakeOf(e, now));
}

int64_t TTables::WakeOf(const TEntry& e, int64_t now) const {
  // A round in play runs on the table's clock; otherwise only deadlines wake it.
  if (e.Table.Phase() == online::TPhase::Running) return now + TTable::TickMs;
  int64_t wake = Earliest(e.Table.AwayDeadline(), e.LastHeard + Limits.IdleTableMs);
  if (e.EmptySince >= 0) wake = Earliest(wake, e.EmptySince + Limits.EmptyTableMs);
  return wake;
}

int64_t TTables::Tick(int64_t now) {
  // The return value covers every table that stays, so older hints are no longer needed.
  Hint = -1;
  int64_t next = -1;
  for (auto it = Tables.begin(); it != Tables.end();) {
    TEntry& e = *it->second;
    const int64_t away = e.Table.AwayDeadline();
    // Read before the table ticks, so a round ending in this tick still renews LastHeard.
    const bool running = e.Table.Phase() == online::TPhase::Running;
    if (running || (away >= 0 && away <= now)) {
      e.Table.Tick(now);
      Deliver(e);
    }
    // Time passes while a round runs, however quiet its people are.
    if (running) e.LastHeard = now;
    if (!e.Table.Empty() || e.Conns > 0) {
      e.EmptySince = -1;
    } else if (e.EmptySince < 0) {
      e.EmptySince = now;
    }
    if (e.EmptySince >= 0 && now - e.EmptySince >= Limits.EmptyTableMs) {
      // The iterator steps on before Drop erases its entry.
      Drop(it++, "table empty");
      continue;
    }
    if (now - e.LastHeard >= Limits.IdleTableMs) {
      Drop(it++, "table idle");
      continue;
    }
    next = Earliest(next, WakeOf(e, now));
    ++it;
  }
  return next;
}

void TTables::Drop(TMap::iterator it, const char* why) {
  TEntry& e = *it->second;
  for (auto r = Routes.begin(); r != Routes.end();) {
    if (r->second.Entry != &e) {
      ++r;
      continue;
    }
    TSink* sink = r->second.Sink;
    r = Routes.erase(r);
    sink->Close(why);
  }
  if (const auto made = MadeBy.find(e.Creator); made != MadeBy.end() && --made->second == 0)
    MadeBy.erase(made);
  // Comes last, because e and its Creator die with the entry.
  Tables.erase(it);
}

int64_t TTables::TakeWakeHint() { return std::exchange(Hint, -1); }

const TTable* TTables::Find(std::string_view code) const {
  const auto it = Tables.find(code);
  return it == Tables.end() ? nullptr : &it->second->Table;
}

}  // namespace server
