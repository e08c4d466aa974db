#pragma once

// A seat at a table on a quorvane-server, for every front end: while it
// sits, it decides for the session (TDecider) as the rules do on one
// screen. The session's table shows what the server says from this seat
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
// items and keys go in through TSession::Command as always. While a dialog
// is open the server's news waits here, and is shown once it has closed.
//
// One table at a time for a session, which must outlive it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "online/client_state.h"
#include "online/protocol.h"
#include "session/decider.h"

class TSession;

class TOnlineSeat final : private TDecider {
 public:
  using TSend = std::function<void(const std::vector<uint8_t>&)>;

  // Sits at `session`: a card in hand goes home, any round on one screen
  // ends, and the table is bare until the server's first view.
  TOnlineSeat(TSession& session, TSend send);
  // Stands up: the session is the game on one screen again, at a bare table.
  ~TOnlineSeat() override;
  TOnlineSeat(const TOnlineSeat&) = delete;
  TOnlineSeat& operator=(const TOnlineSeat&) = delete;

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
  // TDecider: the session's hand and menu, sent to the server.
  void NewGame() override { Send(online::TNewGame{}); }
  void StopGame() override { Send(online::TStopGame{}); }
  void Level(uint16_t level) override { Send(online::TLevel{static_cast<uint8_t>(level)}); }
  // A drop that fits on this screen: laid at once and sent. False (nothing
  // sent, the card goes home) if its place waits, or no socket is open.
  bool Play(uint16_t slot, uint16_t card, uint16_t pile) override;
  // Turns the stock, unless it waits for the server already.
  void Turn() override;
  void Continue(bool yes) override;
  void DialogsClosed() override { Pump(); }
  bool ClockRuns() const override { return false; }
  void Tick() override {}
  bool RoundInPlay() const override { return Phase() == online::TPhase::Running; }

  void Send(const online::TMessage& message);
  // Handles the server's news that waited, unless a dialog is open.
  void Pump();
  void Handle(const online::TMessage& message);
  void HandleNews(const online::TMessage& message);
  void ShowResults(const online::TResults& results);
  void ShowTable(bool newDeal) { Screen.ShowView(State.Shown(), newDeal); }
  void ShowMenu() { Screen.ShowMenu(Phase(), Host(), SeatsTold.Level); }

  TSession& Session;
  TTableScreen& Screen;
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
  // This screen was asked "Continue Game ?": its answer goes to the server.
  bool Asked = false;
  // Results told before the names they are shown with (a rejoin hears them
  // first), shown when the seat list comes.
  bool SeatsKnown = false;
  std::optional<online::TResults> Unshown;
  // The server's news, decoded, while a dialog is open.
  std::deque<online::TMessage> Waiting;
  bool Pumping = false;
};
