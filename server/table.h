#pragma once

// One online table without the network: its connections, seats and host,
// the game every seat plays, the computer players on the table's clock, and
// for every message in, the messages out. The caller owns the sockets and
// the time: it hands in each connection's bytes and calls Tick, and sends
// and closes what the outbox says. docs/online.md describes the design.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/random.h"
#include "online/codec.h"
#include "online/protocol.h"
#include "server/limits.h"
#include "server/rate.h"

namespace server {

using TConn = uint32_t;  // the caller's name for a connection; 0 is none

// Where the seats' tokens come from: unguessable in the server, replayable
// in tests.
class TTokenSource {
 public:
  virtual ~TTokenSource() = default;
  virtual online::TToken Next() = 0;
};

struct TSend {
  TConn Conn;
  std::vector<uint8_t> Bytes;
};
struct TCloseConn {
  TConn Conn;
  const char* Why;  // for the server's log; never a token or a code
};
struct TOutbox {
  std::vector<TSend> Sends;  // in order; a connection's sends come before its close
  std::vector<TCloseConn> Closes;
};

class TTable : private TGameView {
 public:
  static constexpr int64_t TickMs = 250;
  static constexpr int64_t AwayMs = online::AwayMs;
  static constexpr int MaxMessagesPerSecond = TableMessagesPerSecond;

  TTable(TRandom& random, TTokenSource& tokens);
  // How long a seat waits for its player, AwayMs unless the caller says.
  void SetAwayMs(int64_t ms) { AwayLimit = ms; }
  TTable(const TTable&) = delete;
  TTable& operator=(const TTable&) = delete;

  // Times are milliseconds on any clock that never goes back. A connection's
  // id may be used again once it has closed.
  void Open(TConn conn, int64_t now);
  void Receive(TConn conn, std::span<const uint8_t> frame, int64_t now);
  // The connection is gone: its seat waits AwayMs for its token.
  void Closed(TConn conn, int64_t now);
  // Runs the table's clock up to `now`: the computer players' ticks and the
  // end of the wait for seats whose player is away. At most one tick's moves
  // at once, however long since the last call.
  void Tick(int64_t now);
  TOutbox TakeOutbox();

  // No person seated or away: the caller may drop the table.
  bool Empty() const;
  // When the first seat now away goes to the computer; -1 if none is away.
  // Outside a round, the only time Tick has work to do.
  int64_t AwayDeadline() const;
  const TGame& Game() const { return GameState; }
  online::TPhase Phase() const;
  uint16_t Deal() const { return DealCount; }
  uint8_t Host() const { return HostSeat; }
  online::TSeatKind Kind(uint8_t seat) const { return Seats[seat].Kind; }
  // The seat a connection holds; 0 none.
  uint8_t SeatOf(TConn conn) const;

 private:
  struct TSeat {
    online::TSeatKind Kind = online::TSeatKind::Computer;
    std::string Name;
    online::TToken Token{};
    TConn Conn = 0;
    int64_t AwaySince = 0;
  };
  struct TConnection {
    uint32_t InSeq = 0;
    uint32_t OutSeq = 0;
    uint8_t Seat = 0;
    TRateWindow Messages;
    // What it was last told, so that only changes are sent.
    online::TView LastView;
    online::TSeatList LastSeats;
    bool Told = false;
  };

  void Handle(TConn conn, TConnection& c, const online::TMessage& message);
  void Join(TConn conn, TConnection& c, const online::TJoin& m);
  // The name as wanted, or with " 2", " 3"... where another seat has it.
  std::string DistinctName(const std::string& wanted) const;
  void Rejoin(TConn conn, TConnection& c, const online::TRejoin& m);
  void Play(TConn conn, TConnection& c, const online::TPlay& m);
  void Turn(TConn conn, TConnection& c, const online::TTurn& m);
  // The seat's place that offers `card`, the one named first; NoSlot if none.
  uint16_t OfferingSlot(uint8_t seat, uint16_t named, uint16_t card) const;
  // Whether the card is still in one of the player's places, on offer or not.
  static bool Holds(const TPlayer& player, uint16_t card);
  void HostCommand(TConn conn, TConnection& c, const online::TMessage& m);

  void StartRound();
  void Seat(uint8_t seat, TConn conn, TConnection& c);
  void GiveToComputer(uint8_t seat);
  void Refuse(TConn conn, TConnection& c, online::TReason reason);
  void Close(TConn conn, const char* why, int64_t now);
  void Send(TConn conn, TConnection& c, const online::TMessage& message);
  // Tells every seated connection what changed for it.
  void Broadcast();
  online::TSeatList SeatListFor(uint8_t seat) const;

  // TGameView: the rules' screen is every client's, told by Broadcast. What
  // the rules draw is what may have changed for someone; a tick that draws
  // nothing (most of them, where people play) tells nobody anything.
  void Redraw() override { Drawn = true; }
  void DrawSlot(uint16_t, uint16_t, uint16_t) override { Drawn = true; }
  void DrawPile(uint16_t, uint16_t) override { Drawn = true; }
  // The results go to every seat; the host's Continue answers later.
  void RoundOver(uint16_t winner) override;
  void SetMenuEnabled(TMenuItem, bool) override {}

  TGame GameState;
  TTokenSource& Tokens;
  TSeat Seats[online::Seats + 1];  // [1..4]
  std::map<TConn, TConnection> Conns;
  TOutbox Out;
  uint8_t HostSeat = 0;
  uint8_t Level = 1;
  uint16_t DealCount = 0;
  bool AwaitingContinue = false;
  uint8_t ResultsWinner = 0;
  bool ResultsOver = false;
  int64_t AwayLimit = AwayMs;
  int64_t NextTick = -1;
  int64_t Now = 0;
  bool Drawn = false;  // the rules drew something since the last Broadcast
};

}  // namespace server
