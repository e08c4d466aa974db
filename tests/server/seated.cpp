/*
 * Takes what the server sends through one door: Pump reads one message and copies it into Seat,
 * Token, Seats, View or LastRefused. Join, Rejoin and PlayOn each send a message, then let
 * PumpUntil call Pump until those fields show the answer, so they stand still between calls. State
 * runs ahead of View: PlayOn predicts its move there before sending it, and Pump applies later
 * views and refusals to it.
 */
#include "tests/server/seated.h"

#include <chrono>
#include <variant>

namespace servertest {

bool TSeated::Join(uint16_t port, const std::string& code, const std::string& name,
                   const std::string& from) {
  if (!Client.Connect(port, code, from)) return false;
  Client.Send(online::TJoin{name});
  // Seat comes with the Welcome and Ack with a view, so both have arrived once this holds and View
  // is ready to play from.
  return PumpUntil([&] { return Seat != 0 && View.Ack == Client.LastSeq(); });
}

bool TSeated::Rejoin(uint16_t port, const std::string& code, const online::TToken& token) {
  if (!Client.Connect(port, code)) return false;
  Client.Send(online::TRejoin{token});
  return PumpUntil([&] { return Seat != 0 && View.Ack == Client.LastSeq(); });
}

bool TSeated::Pump(int ms) {
  const auto message = Client.Next(ms);
  if (!message) return false;
  if (const auto* welcome = std::get_if<online::TWelcome>(&*message)) {
    Seat = welcome->Seat;
    Token = welcome->Token;
  }
  if (const auto* seats = std::get_if<online::TSeatList>(&*message)) Seats = *seats;
  if (const auto* view = std::get_if<online::TView>(&*message)) {
    View = *view;
    State.Apply(*view);
  }
  if (const auto* refused = std::get_if<online::TRefused>(&*message)) {
    LastRefused = refused->Seq;
    State.Refuse(refused->Seq);
  }
  return true;
}

bool TSeated::PumpUntil(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          until - std::chrono::steady_clock::now())
                          .count();
    // Each read gets only what is left of the 5 s, so a stream of messages that never satisfies
    // `done` cannot stretch the wait.
    if (left <= 0 || !Pump(static_cast<int>(left))) return false;
  }
  return true;
}

bool TSeated::PlayOn() {
  // The number the next Send will carry, needed beforehand because the prediction is made first.
  const uint32_t seq = Client.LastSeq() + 1;
  bool sent = false;
  if (View.Phase == online::TPhase::Running) {
    for (uint8_t slot = 1; slot <= online::SlotsPerSeat && !sent; ++slot) {
      for (uint8_t pile = 0; pile <= online::PileCount && !sent; ++pile) {
        // A play counts slots from 1 but the view from 0: slot 1 reads Places[0][0].
        const online::TPlay play{View.Deal, slot, View.Places[0][slot - 1], pile};
        if (play.Card == 0 || play.Card > 40) continue;
        // Tried on a copy, so a play that does not fit leaves State as it was.
        online::TClientState trial = State;
        if (!trial.Predict(seq, play)) continue;
        State = trial;
        Client.Send(play);
        sent = true;
      }
    }
  }
  if (!sent) {
    State.PredictTurn(seq);
    Client.Send(online::TTurn{View.Deal});
  }
  return PumpUntil([&] { return View.Ack >= seq || LastRefused == seq; });
}

}  // namespace servertest
