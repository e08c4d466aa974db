#pragma once

// A client's picture of the table: the server's latest view with the
// player's own unanswered drops laid over it, so the player never waits to
// see their own move. A drop the server refuses, or one that no longer fits
// the table the server shows, simply is not laid: its card is back home.
#include <cstdint>
#include <vector>

#include "online/protocol.h"

namespace online {

class TClientState {
 public:
  // The server's view replaces the last; it answers every drop up to its ack.
  void Apply(const TView& view);
  // The server refused the message numbered `seq`.
  void Refuse(uint32_t seq);
  // A drop the player made, to be sent as message `seq`: laid at once if it
  // fits on this screen, a row refilled at once from the reserve's top.
  // False (and nothing to send) if it does not fit, or if the place does not
  // show that card face up (a turned stock, or a reserve below the cards the
  // player has seen, waits for the server to say what comes).
  bool Predict(uint32_t seq, const TPlay& play);
  // A stock turn sent as message `seq`: the stock shows the card the server
  // told ahead, or its back until the server tells it. False if the stock
  // has a message unanswered.
  bool PredictTurn(uint32_t seq);

  const TView& Server() const { return ServerView; }
  size_t Pending() const { return Drops.size(); }
  // What the screen shows.
  TView Shown() const;

 private:
  struct TDrop {
    uint32_t Seq;
    TPlay Play;  // for a turn, Slot is the stock's and Card 0
  };
  // Lays `play` on `view` if it fits there.
  static bool Lay(TView& view, const TPlay& play);
  static void ReserveTopLeaves(TView& view);
  static void StockMoved(TView& view);

  TView ServerView;
  std::vector<TDrop> Drops;
};

}  // namespace online
