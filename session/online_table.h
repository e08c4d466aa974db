#pragma once

// A seat at a table on a quorvane-server, for every front end. While one is
// attached, the session's table shows what the server says from this seat
// (own places top left, the others where the computers sit on one screen);
// the hand's drops, stock turns and the host's menu commands go out as
// messages, and the server's results come back through the session's
// dialogs. Without one the session is the game on one screen, unchanged.
//
// The front end owns the socket: once it is open it calls Join or Rejoin,
// hands every binary message in to Receive, sends whatever the send function
// is given (in order, one binary message each), and calls Lost when the
// socket ends. The send function may be called from inside Receive (the
// host's answer to "Continue Game ?") and from the session's mouse, key and
// menu calls. The front end learns of changes beside the table through
// TFrontEnd::TableChanged (seat, host, names, level, full, token refused);
// everything else reaches it as on one screen: the table bitmap, the menu's
// states (a guest's game items disabled), ShowResults and ShowScore with
// each place's name, and AskContinue for the host alone. The host's menu
// items and keys go in through TSession::Command as always.
//
// One table at a time for a session, which must outlive it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "online/client_state.h"
#include "online/protocol.h"

class TSession;

class TOnlineTable {
 public:
  using TSend = std::function<void(const std::vector<uint8_t>&)>;

  // Attaches itself to `session`: a card in hand goes home, any round on one
  // screen ends, and the table is bare until the server's first view.
  TOnlineTable(TSession& session, TSend send);
  // Detaches: the session is the game on one screen again, at a bare table.
  ~TOnlineTable();
  TOnlineTable(const TOnlineTable&) = delete;
  TOnlineTable& operator=(const TOnlineTable&) = delete;

  // The first message on a new socket: take the next free seat under `name`
  // (1 to 16 bytes of UTF-8, no control characters; false and nothing sent
  // otherwise), or take back this tab's seat with its token.
  bool Join(const std::string& name);
  void Rejoin(const online::TToken& token);
  // One binary message from the server. False: not a valid server message
  // (the front end closes the socket, then calls Lost).
  bool Receive(const uint8_t* data, size_t size);
  // The socket ended. The table stays as last told; drops not yet answered
  // go home. Reconnect with Rejoin(Token()) on a new socket.
  void Lost();
  // Give the seat up for good (the computer takes it at once).
  void Leave();

  // What the front end shows beside the table.
  uint8_t Seat() const { return SeatNumber; }                // 1..4; 0 until welcomed
  const online::TToken& Token() const { return SeatToken; }  // keep for the tab only
  bool Connected() const { return Open; }                    // Join or Rejoin sent, Lost not yet
  bool Host() const { return SeatNumber != 0 && SeatsTold.Host == 1; }
  bool Full() const { return TableFull; }                        // the table said it is full
  bool TokenRefused() const { return BadToken; }                 // Rejoin came too late: Join anew
  const online::TSeatList& Seats() const { return SeatsTold; }   // by place, place 1 this seat
  online::TPhase Phase() const { return State.Server().Phase; }  // Idle until the first view
  // The table as this seat's screen shows it: the server's last view with
  // this seat's unanswered drops laid over it.
  online::TView Shown() const { return State.Shown(); }

 private:
  // The session's side: the hand's drops and turns and the menu's commands.
  friend class TSession;
  // A drop that fits on this screen: laid at once and sent. False (nothing
  // sent, the card goes home) if it does not fit, its place waits, or no
  // socket is open.
  bool Play(uint8_t slot, uint8_t card, uint8_t pile);
  // Turns the stock: false if it waits for the server already.
  bool Turn();
  void Send(const online::TMessage& message);

  void Handle(const online::TMessage& message);
  void AskContinue();
  void ShowResults(const online::TResults& results);

  TSession& Session;
  TSend Out;
  online::TClientState State;
  uint32_t OutSeq = 0;
  uint32_t InSeq = 0;
  uint8_t SeatNumber = 0;
  online::TToken SeatToken{};
  online::TSeatList SeatsTold;
  bool Open = false;
  bool TableFull = false;
  bool BadToken = false;
  // Results that wait for the host's answer, for a seat that becomes host
  // before anyone answered.
  bool ResultsWait = false;
  // Results told before the names they are shown with (a rejoin hears them
  // first), shown when the seat list comes.
  bool SeatsKnown = false;
  std::optional<online::TResults> Unshown;
};
