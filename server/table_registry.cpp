#include "server/table_registry.h"

#include <algorithm>
#include <utility>

namespace server {

namespace {
bool HasPerson(const TTable& table) {
  for (uint8_t seat = 1; seat <= online::Seats; ++seat)
    if (table.Kind(seat) == online::TSeatKind::Human) return true;
  return false;
}

int64_t Earliest(int64_t a, int64_t b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}
}  // namespace

TTableRegistry::TTableRegistry(const TLimits& limits, std::string codePrefix)
    : Limits(limits), CodePrefix(std::move(codePrefix)) {}

TCreated TTableRegistry::Create(const std::string& address, int64_t now, std::string& code) {
  if (Tables.size() >= Limits.MaxTables) return TCreated::ServerFull;
  size_t& made = MadeBy[address];
  if (made >= Limits.MaxTablesPerAddress) return TCreated::AddressFull;
  do code = NewCode(CodePrefix);
  while (Tables.contains(code));
  made += 1;
  auto& e = Tables[code] = std::make_unique<TEntry>(Tokens, address, now);
  e->Table.SetAwayMs(Limits.SeatAwayMs);
  Touched(*e, now);
  return TCreated::Yes;
}

TConn TTableRegistry::Open(std::string_view code, TSink& sink, int64_t now) {
  const auto it = Tables.find(code);
  if (it == Tables.end()) return 0;
  TEntry& e = *it->second;
  if (e.Sockets.size() >= Limits.MaxSocketsPerTable) {
    // Ids grow, so the first unseated one is the oldest. Four seats leave
    // room for several.
    for (const TConn old : e.Sockets) {
      if (e.Table.SeatOf(old) != 0) continue;
      TSink* evicted = Routes.at(old).Sink;
      Routes.erase(old);
      e.Sockets.erase(old);
      e.Table.Closed(old, now);
      evicted->Close("too many sockets at its table");
      break;
    }
    if (e.Sockets.size() >= Limits.MaxSocketsPerTable) return 0;
  }
  // Ids are never handed out twice while the server runs: 2^32 sockets apart.
  do LastConn += 1;
  while (LastConn == 0 || Routes.contains(LastConn));
  Routes[LastConn] = {&e, &sink};
  e.Sockets.insert(LastConn);
  e.Table.Open(LastConn, now);
  Deliver(e);
  Touched(e, now);
  return LastConn;
}

void TTableRegistry::Receive(TConn conn, std::span<const uint8_t> frame, int64_t now) {
  const auto it = Routes.find(conn);
  if (it == Routes.end()) return;
  TEntry& e = *it->second.Entry;
  e.Table.Receive(conn, frame, now);
  // Only a seat's messages keep a table: a socket that holds none (a refused
  // Rejoin, say) could otherwise keep a table nobody uses for ever.
  if (Routes.contains(conn) && e.Table.SeatOf(conn) != 0) e.LastHeard = now;
  Deliver(e);
  Touched(e, now);
}

void TTableRegistry::Closed(TConn conn, int64_t now) {
  const auto it = Routes.find(conn);
  if (it == Routes.end()) return;
  TEntry& e = *it->second.Entry;
  Routes.erase(it);
  e.Sockets.erase(conn);
  if (e.Table.SeatOf(conn) != 0) e.LastPerson = now;
  e.Table.Closed(conn, now);
  Deliver(e);
  Touched(e, now);
}

void TTableRegistry::Deliver(TEntry& e) {
  TOutbox out = e.Table.TakeOutbox();
  for (TSend& send : out.Sends) {
    const auto it = Routes.find(send.Conn);
    if (it != Routes.end()) it->second.Sink->Send(std::move(send.Bytes));
  }
  for (const TCloseConn& close : out.Closes) {
    const auto it = Routes.find(close.Conn);
    if (it == Routes.end()) continue;
    TSink* sink = it->second.Sink;
    Routes.erase(it);
    e.Sockets.erase(close.Conn);
    sink->Close(close.Why);
  }
}

void TTableRegistry::Touched(TEntry& e, int64_t now) {
  Refresh(e, now);
  Hint = Earliest(Hint, WakeOf(e, now));
}

void TTableRegistry::Refresh(TEntry& e, int64_t now) {
  if (HasPerson(e.Table)) e.LastPerson = now;
  if (!e.Table.Empty()) {
    e.EmptySince = -1;
  } else if (e.EmptySince < 0) {
    // Seats left away until the computer took them count from when their
    // people were last there, not from the end of that wait.
    e.EmptySince = e.LastPerson >= 0 ? e.LastPerson : now;
  }
}

int64_t TTableRegistry::WakeOf(const TEntry& e, int64_t now) const {
  // A round in play runs on the table's clock; otherwise only deadlines wake it.
  if (e.Table.Phase() == online::TPhase::Running) return now + TTable::TickMs;
  int64_t wake = Earliest(e.Table.AwayDeadline(), e.LastHeard + Limits.IdleTableMs);
  if (e.EmptySince >= 0) wake = Earliest(wake, e.EmptySince + Limits.EmptyTableMs);
  return wake;
}

int64_t TTableRegistry::Tick(int64_t now) {
  Hint = -1;
  int64_t next = -1;
  for (auto it = Tables.begin(); it != Tables.end();) {
    TEntry& e = *it->second;
    const int64_t away = e.Table.AwayDeadline();
    const bool running = e.Table.Phase() == online::TPhase::Running;
    if (running || (away >= 0 && away <= now)) {
      e.Table.Tick(now);
      Deliver(e);
    }
    // Time passes while a round runs, however quiet its people are.
    if (running) e.LastHeard = now;
    Refresh(e, now);
    if (e.EmptySince >= 0 && now - e.EmptySince >= Limits.EmptyTableMs) {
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

void TTableRegistry::Drop(TMap::iterator it, const char* why) {
  TEntry& e = *it->second;
  for (const TConn conn : e.Sockets) {
    TSink* sink = Routes.at(conn).Sink;
    Routes.erase(conn);
    sink->Close(why);
  }
  if (const auto made = MadeBy.find(e.Creator); made != MadeBy.end() && --made->second == 0)
    MadeBy.erase(made);
  Tables.erase(it);
}

int64_t TTableRegistry::TakeWakeHint() { return std::exchange(Hint, -1); }

bool TTableRegistry::Seated(TConn conn) const {
  const auto it = Routes.find(conn);
  return it != Routes.end() && it->second.Entry->Table.SeatOf(conn) != 0;
}

const TTable* TTableRegistry::Find(std::string_view code) const {
  const auto it = Tables.find(code);
  return it == Tables.end() ? nullptr : &it->second->Table;
}

}  // namespace server
