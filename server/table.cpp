#include "server/table.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "online/seat_view.h"

namespace server {

using namespace online;

TTable::TTable(TRandom& random, TTokenSource& tokens) : Tokens(tokens) {
  GameState.Create(*this, random);
  // Nobody has sat down yet: the computer plays every seat.
  for (uint8_t seat = 1; seat <= online::Seats; ++seat) GameState.Players[seat].IsComputer = 1;
  GameState.SetLevel(Level);
}

TPhase TTable::Phase() const {
  if (GameState.Running) return TPhase::Running;
  return AwaitingContinue ? TPhase::RoundOver : TPhase::Idle;
}

uint8_t TTable::SeatOf(TConn conn) const {
  const auto it = Conns.find(conn);
  return it == Conns.end() ? 0 : it->second.Seat;
}

bool TTable::Empty() const {
  for (uint8_t seat = 1; seat <= online::Seats; ++seat)
    if (Seats[seat].Kind != TSeatKind::Computer) return false;
  return true;
}

int64_t TTable::AwayDeadline() const {
  int64_t deadline = -1;
  for (uint8_t seat = 1; seat <= online::Seats; ++seat) {
    if (Seats[seat].Kind != TSeatKind::Away) continue;
    const int64_t until = Seats[seat].AwaySince + AwayLimit;
    if (deadline < 0 || until < deadline) deadline = until;
  }
  return deadline;
}

void TTable::Open(TConn conn, int64_t now) {
  Now = now;
  // An id still open names that connection; a second opening changes nothing.
  if (Conns.contains(conn)) return;
  Conns[conn] = TConnection{};
}

void TTable::Receive(TConn conn, std::span<const uint8_t> frame, int64_t now) {
  Now = now;
  const auto it = Conns.find(conn);
  if (it == Conns.end()) return;
  TConnection& c = it->second;
  if (c.Messages.Over(now, MaxMessagesPerSecond)) return Close(conn, "too many messages", now);
  TMessage message;
  const TDecodeError error = Decode(frame, TDirection::ToServer, c.InSeq, message);
  if (error != TDecodeError::None) return Close(conn, ErrorText(error), now);
  c.InSeq += 1;
  Handle(conn, c, message);
  Broadcast();
}

void TTable::Closed(TConn conn, int64_t now) {
  Now = now;
  const auto it = Conns.find(conn);
  if (it == Conns.end()) return;
  const uint8_t seat = it->second.Seat;
  Conns.erase(it);
  if (seat != 0 && Seats[seat].Conn == conn) {
    Seats[seat].Kind = TSeatKind::Away;
    Seats[seat].Conn = 0;
    Seats[seat].AwaySince = now;
  }
  Broadcast();
}

void TTable::Tick(int64_t now) {
  Now = now;
  bool seatsChanged = false;
  for (uint8_t seat = 1; seat <= online::Seats; ++seat) {
    if (Seats[seat].Kind == TSeatKind::Away && now - Seats[seat].AwaySince >= AwayLimit) {
      GiveToComputer(seat);
      seatsChanged = true;
    }
  }
  const TPhase phase = Phase();
  // A clock held up (the process stopped, the machine busy) goes on from
  // now: the missed ticks played at once would be a burst of computer moves
  // that the people, held up too, had no time to answer.
  if (NextTick < 0 || now - NextTick >= TickMs) NextTick = now;
  if (NextTick <= now) {
    GameState.TimerTick();
    NextTick += TickMs;
  }
  // Every table's tick comes at once on the server's clock: building every
  // seat's view there for nothing held up the messages waiting behind it.
  if (seatsChanged || Drawn || phase != Phase()) Broadcast();
}

TOutbox TTable::TakeOutbox() { return std::exchange(Out, {}); }

void TTable::Handle(TConn conn, TConnection& c, const TMessage& message) {
  if (const auto* join = std::get_if<TJoin>(&message)) return Join(conn, c, *join);
  if (const auto* rejoin = std::get_if<TRejoin>(&message)) return Rejoin(conn, c, *rejoin);
  // Everything else speaks for a seat, so the connection must hold one.
  if (c.Seat == 0) return Close(conn, "message before joining", Now);
  if (const auto* play = std::get_if<TPlay>(&message)) return Play(conn, c, *play);
  if (const auto* turn = std::get_if<TTurn>(&message)) return Turn(conn, c, *turn);
  if (std::holds_alternative<TLeave>(message)) {
    GiveToComputer(c.Seat);
    return Close(conn, "left the table", Now);
  }
  HostCommand(conn, c, message);
}

std::string TTable::DistinctName(const std::string& wanted) const {
  const auto taken = [this](const std::string& name) {
    for (uint8_t seat = 1; seat <= online::Seats; ++seat) {
      const std::string& other = Seats[seat].Name;
      if (Seats[seat].Kind != TSeatKind::Computer && other.size() == name.size() &&
          std::equal(other.begin(), other.end(), name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
          }))
        return true;
    }
    return false;
  };
  if (!taken(wanted)) return wanted;
  // "Ann", "Ann 2", "Ann 3": the name shortened at a character's start to
  // leave room for the number.
  // At most four people sit at a table, so one digit always does.
  for (char n = '2';; ++n) {
    size_t cut = std::min(wanted.size(), MaxNameBytes - 2);
    while (cut > 0 && cut < wanted.size() && (static_cast<uint8_t>(wanted[cut]) & 0xC0) == 0x80)
      --cut;
    while (cut > 0 && wanted[cut - 1] == ' ') --cut;
    char name[MaxNameBytes];
    std::copy_n(wanted.data(), cut, name);
    name[cut] = ' ';
    name[cut + 1] = n;
    if (!taken(std::string(name, cut + 2))) return std::string(name, cut + 2);
  }
}

void TTable::Join(TConn conn, TConnection& c, const TJoin& m) {
  if (c.Seat != 0) return Close(conn, "second join", Now);
  for (uint8_t seat = 1; seat <= online::Seats; ++seat) {
    if (Seats[seat].Kind != TSeatKind::Computer) continue;
    Seats[seat].Name = DistinctName(m.Name);
    Seats[seat].Token = Tokens.Next();
    if (HostSeat == 0) HostSeat = seat;
    return Seat(seat, conn, c);
  }
  Refuse(conn, c, TReason::TableFull);
  Close(conn, "table full", Now);
}

void TTable::Rejoin(TConn conn, TConnection& c, const TRejoin& m) {
  if (c.Seat != 0) return Close(conn, "second join", Now);
  for (uint8_t seat = 1; seat <= online::Seats; ++seat) {
    // A seat the computer took has no token any more.
    if (Seats[seat].Kind == TSeatKind::Computer || Seats[seat].Token != m.Token) continue;
    // A reload can come before the old socket's end is noticed.
    if (Seats[seat].Conn != 0) Close(Seats[seat].Conn, "replaced by a newer connection", Now);
    return Seat(seat, conn, c);
  }
  Refuse(conn, c, TReason::UnknownToken);
}

void TTable::Seat(uint8_t seat, TConn conn, TConnection& c) {
  TSeat& s = Seats[seat];
  s.Kind = TSeatKind::Human;
  s.Conn = conn;
  c.Seat = seat;
  GameState.Players[seat].IsComputer = 0;
  Send(conn, c, TWelcome{seat, s.Token});
  if (AwaitingContinue) Send(conn, c, SeatResults(GameState, seat, ResultsWinner, ResultsOver));
}

void TTable::GiveToComputer(uint8_t seat) {
  TSeat& s = Seats[seat];
  if (const auto it = Conns.find(s.Conn); it != Conns.end()) it->second.Seat = 0;
  s = TSeat{};
  GameState.Players[seat].IsComputer = 1;
  if (HostSeat != seat) return;
  // The host's part goes to the next person in seat order.
  HostSeat = 0;
  for (uint8_t k = 1; k < online::Seats; ++k) {
    const auto next = static_cast<uint8_t>((seat - 1 + k) % online::Seats + 1);
    if (Seats[next].Kind != TSeatKind::Computer) {
      HostSeat = next;
      break;
    }
  }
}

void TTable::Play(TConn conn, TConnection& c, const TPlay& m) {
  const uint8_t seat = c.Seat;
  if (!GameState.Running) return Refuse(conn, c, TReason::NotRunning);
  if (m.Deal != DealCount) return Refuse(conn, c, TReason::StaleDeal);
  // A screen lays its card at once and refills a row from the reserve it
  // shows, so a play may name a place the card has not reached here, where
  // an earlier race was lost: it is taken from whichever place offers it.
  // A card the seat still holds out of reach waits; one it does not hold at
  // all, or a pile nobody has started, is forged.
  const uint16_t slot = OfferingSlot(seat, m.Slot, m.Card);
  if (slot == NoSlot) {
    if (!Holds(GameState.Players[seat], m.Card))
      return Close(conn, "play of a card the seat does not hold", Now);
    return Refuse(conn, c, TReason::NotNow);
  }
  if (m.Pile > GameState.PileCount) return Close(conn, "play onto a pile not started", Now);
  if (!GameState.FitsOn(m.Card, m.Pile)) return Refuse(conn, c, TReason::LostRace);
  GameState.Play(seat, slot, m.Pile);
}

uint16_t TTable::OfferingSlot(uint8_t seat, uint16_t named, uint16_t card) const {
  if (GameState.OfferedCard(seat, named) == card) return named;
  for (uint16_t slot = StockSlot; slot <= Row3Slot; ++slot)
    if (GameState.OfferedCard(seat, slot) == card) return slot;
  return NoSlot;
}

bool TTable::Holds(const TPlayer& player, uint16_t card) {
  for (uint16_t i = 1; i <= player.StockCount; ++i)
    if (player.Stock[i] == card) return true;
  for (uint16_t i = 1; i <= player.ReserveCount; ++i)
    if (player.Reserve[i] == card) return true;
  for (uint16_t i = 1; i <= 3; ++i)
    if (player.Row[i] == card) return true;
  return false;
}

void TTable::Turn(TConn conn, TConnection& c, const TTurn& m) {
  if (!GameState.Running) return Refuse(conn, c, TReason::NotRunning);
  if (m.Deal != DealCount) return Refuse(conn, c, TReason::StaleDeal);
  TPlayer& player = GameState.Players[c.Seat];
  if (player.StockCount == 0) return Refuse(conn, c, TReason::NoStock);
  player.TurnStock();
}

void TTable::HostCommand(TConn conn, TConnection& c, const TMessage& m) {
  if (c.Seat != HostSeat) return Refuse(conn, c, TReason::NotHost);
  // What the menu allows: a new game or the level only outside a game, a
  // stop only during a round, an answer only while the results wait.
  const TPhase phase = Phase();
  if (std::holds_alternative<TNewGame>(m)) {
    if (phase != TPhase::Idle) return Refuse(conn, c, TReason::NotNow);
    GameState.ResetScores();
    return StartRound();
  }
  if (std::holds_alternative<TStopGame>(m)) {
    if (phase != TPhase::Running) return Refuse(conn, c, TReason::NotNow);
    GameState.Running = 0;
    GameState.PendingCpuPlayer = 0;
    return;
  }
  if (const auto* level = std::get_if<TLevel>(&m)) {
    if (phase != TPhase::Idle) return Refuse(conn, c, TReason::NotNow);
    Level = level->Level;
    GameState.SetLevel(Level);
    return;
  }
  if (const auto* answer = std::get_if<TContinue>(&m)) {
    if (phase != TPhase::RoundOver) return Refuse(conn, c, TReason::NotNow);
    AwaitingContinue = false;
    if (answer->Yes) DealCount = static_cast<uint16_t>(DealCount + 1);
    return GameState.Continue(answer->Yes);
  }
  // A server's message sent to the server never decodes, so nothing is left.
}

void TTable::StartRound() {
  DealCount = static_cast<uint16_t>(DealCount + 1);
  GameState.NewRound();
}

void TTable::RoundOver(uint16_t winner) {
  ResultsWinner = static_cast<uint8_t>(winner);
  ResultsOver = GameState.GameOver;
  AwaitingContinue = !ResultsOver;
  for (auto& [conn, c] : Conns)
    if (c.Seat != 0) Send(conn, c, SeatResults(GameState, c.Seat, ResultsWinner, ResultsOver));
  // Nobody is asked once the game is over: it ends here.
  if (ResultsOver) GameState.Continue(false);
}

void TTable::Refuse(TConn conn, TConnection& c, TReason reason) {
  Send(conn, c, TRefused{c.InSeq, reason});
}

void TTable::Close(TConn conn, const char* why, int64_t now) {
  Out.Closes.push_back({conn, why});
  Closed(conn, now);
}

void TTable::Send(TConn conn, TConnection& c, const TMessage& message) {
  c.OutSeq += 1;
  Out.Sends.push_back({conn, Encode(message, c.OutSeq)});
}

TSeatList TTable::SeatListFor(uint8_t seat) const {
  TSeatList list;
  list.Level = Level;
  list.Host = HostSeat == 0 ? 1 : PlaceOf(seat, HostSeat);
  for (uint8_t place = 1; place <= online::Seats; ++place) {
    const TSeat& s = Seats[SeatAt(seat, place)];
    list.Places[place - 1] = {s.Kind, s.Name};
  }
  return list;
}

void TTable::Broadcast() {
  Drawn = false;
  const TPhase phase = Phase();
  for (auto& [conn, c] : Conns) {
    if (c.Seat == 0) continue;
    const TSeatList seats = SeatListFor(c.Seat);
    if (!c.Told || seats != c.LastSeats) {
      Send(conn, c, seats);
      c.LastSeats = seats;
    }
    const TView view = SeatView(GameState, c.Seat, phase, DealCount, c.InSeq);
    if (!c.Told || view != c.LastView) {
      Send(conn, c, view);
      c.LastView = view;
    }
    c.Told = true;
  }
}

}  // namespace server
