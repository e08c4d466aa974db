#pragma once

// The messages between a table's server and its clients, as plain data. The
// byte format is codec.h's; docs/online.md describes both.
#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace online {

constexpr uint8_t Version = 3;
constexpr size_t HeaderSize = 8;     // length (2), version (1), type (1), sequence (4)
constexpr size_t MaxMessage = 256;   // bytes, header included
constexpr size_t MaxNameBytes = 16;  // UTF-8 bytes of a seat's name
constexpr uint8_t Seats = 4;
constexpr uint8_t SlotsPerSeat = 5;
constexpr uint8_t PileCount = 16;
// How long the server keeps a seat whose connection was lost, for its token;
// a client tries again at once, then once every RetryMs for as long.
constexpr int64_t AwayMs = 60'000;
constexpr int64_t RetryMs = 1'000;

using TToken = std::array<uint8_t, 16>;

enum class TType : uint8_t {
  // Client to server.
  Join = 1,
  Rejoin = 2,
  Play = 3,
  Turn = 4,
  NewGame = 5,
  StopGame = 6,
  Level = 7,
  Continue = 8,
  Leave = 9,
  // Server to client.
  Welcome = 64,
  SeatList = 65,
  View = 66,
  Refused = 67,
  Results = 68,
};

// Client to server.
struct TJoin {
  std::string Name;
  bool operator==(const TJoin&) const = default;
};
struct TRejoin {
  TToken Token{};
  bool operator==(const TRejoin&) const = default;
};
struct TPlay {
  uint16_t Deal = 0;
  uint8_t Slot = 0;  // 1 stock, 2 reserve, 3..5 the row
  uint8_t Card = 0;  // 1..40
  uint8_t Pile = 0;  // 0 for a one, which starts the next pile; else 1..16
  bool operator==(const TPlay&) const = default;
};
struct TTurn {
  uint16_t Deal = 0;
  bool operator==(const TTurn&) const = default;
};
struct TNewGame {
  bool operator==(const TNewGame&) const = default;
};
struct TStopGame {
  bool operator==(const TStopGame&) const = default;
};
struct TLevel {
  uint8_t Level = 1;  // 1..10
  bool operator==(const TLevel&) const = default;
};
struct TContinue {
  bool Yes = false;
  bool operator==(const TContinue&) const = default;
};
struct TLeave {
  bool operator==(const TLeave&) const = default;
};

// Server to client. Places are turned to the receiving seat: place 1 is its
// own, place p the seat p - 1 after it (docs/online.md).
struct TWelcome {
  uint8_t Seat = 0;  // 1..4, the seat number itself
  TToken Token{};
  bool operator==(const TWelcome&) const = default;
};

enum class TSeatKind : uint8_t { Computer = 0, Human = 1, Away = 2 };
struct TSeatInfo {
  TSeatKind Kind = TSeatKind::Computer;
  std::string Name;  // empty for a computer
  bool operator==(const TSeatInfo&) const = default;
};
struct TSeatList {
  uint8_t Level = 1;
  uint8_t Host = 0;                       // the host's place, 1..4
  std::array<TSeatInfo, Seats> Places{};  // [0] is place 1
  bool operator==(const TSeatList&) const = default;
};

enum class TPhase : uint8_t { Idle = 0, Running = 1, RoundOver = 2 };
struct TView {
  uint32_t Ack = 0;  // the last sequence number of this connection handled
  uint16_t Deal = 0;
  TPhase Phase = TPhase::Idle;
  std::array<uint8_t, PileCount> Piles{};                         // [0] is pile 1
  std::array<std::array<uint8_t, SlotsPerSeat>, Seats> Places{};  // [place-1][slot-1]
  uint8_t UnderReserve = 0;  // the card under the receiver's own reserve top
  uint8_t ReserveCount = 0;  // the receiver's own reserve cards, 1..10 in a round
  // The receiver's own stock card after a turn, and after its face card is
  // played: 41 where a reshuffle comes first (nobody knows it yet), 0 for a
  // stock used up. Told ahead so that a turn shows at once on the screen.
  uint8_t NextTurn = 0;
  uint8_t NextAfterPlay = 0;
  bool operator==(const TView&) const = default;
};
// The bare table of a phase with no round in play.
inline TView BareView(uint32_t ack, uint16_t deal, TPhase phase) {
  TView v;
  v.Ack = ack;
  v.Deal = deal;
  v.Phase = phase;
  return v;
}

enum class TReason : uint8_t {
  NotRunning = 1,
  StaleDeal,
  LostRace,
  NotHost,
  NotNow,
  TableFull,
  UnknownToken,
  NoStock,
};
constexpr uint8_t LastReason = static_cast<uint8_t>(TReason::NoStock);
struct TRefused {
  uint32_t Seq = 0;  // the refused message's sequence number
  TReason Reason = TReason::NotRunning;
  bool operator==(const TRefused&) const = default;
};

struct TScoreLine {
  uint8_t Cards = 0;
  uint8_t Penalty = 0;
  int32_t Points = 0;
  int32_t Total = 0;
  int32_t Final = 0;  // the Score dialog's figure; 0 unless the game is over
  bool operator==(const TScoreLine&) const = default;
};
struct TResults {
  uint8_t Winner = 0;  // place 1..4
  uint8_t Rounds = 0;
  bool GameOver = false;
  std::array<TScoreLine, Seats> Places{};
  bool operator==(const TResults&) const = default;
};

using TMessage = std::variant<TJoin, TRejoin, TPlay, TTurn, TNewGame, TStopGame, TLevel, TContinue,
                              TLeave, TWelcome, TSeatList, TView, TRefused, TResults>;

// Which way a message goes: each side decodes only the other's types.
enum class TDirection : uint8_t { ToServer, ToClient };

// The seat shown at `place` (1..4) on `seat`'s screen, and back.
constexpr uint8_t SeatAt(uint8_t seat, uint8_t place) {
  return static_cast<uint8_t>((seat - 1 + place - 1) % Seats + 1);
}
constexpr uint8_t PlaceOf(uint8_t viewer, uint8_t seat) {
  return static_cast<uint8_t>((seat - viewer + Seats) % Seats + 1);
}

}  // namespace online
