#include "session/online_table.h"

#include <span>
#include <utility>

#include "game/player.h"
#include "online/codec.h"
#include "session/session.h"

using namespace online;

TOnlineTable::TOnlineTable(TSession& session, TSend send) : Session(session), Out(std::move(send)) {
  Session.AttachTable(this);
}

TOnlineTable::~TOnlineTable() { Session.AttachTable(nullptr); }

bool TOnlineTable::Join(const std::string& name) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
  if (!ValidName(std::span(bytes, name.size()))) return false;
  Open = true;
  TableFull = false;
  BadToken = false;
  Send(TJoin{name});
  return true;
}

void TOnlineTable::Rejoin(const TToken& token) {
  Open = true;
  TableFull = false;
  BadToken = false;
  Send(TRejoin{token});
}

bool TOnlineTable::Receive(const uint8_t* data, size_t size) {
  TMessage message;
  if (Decode(std::span(data, size), TDirection::ToClient, InSeq, message) != TDecodeError::None)
    return false;
  // Counted before it is handled: a dialog it opens may let the next one in.
  InSeq += 1;
  Handle(message);
  return true;
}

void TOnlineTable::Lost() {
  Open = false;
  OutSeq = 0;
  InSeq = 0;
  // Nobody will answer the drops sent on the old socket: their cards go
  // home until the server's next view says where they are.
  const TView last = State.Server();
  State = TClientState{};
  State.Apply(last);
  Session.ShowTable(false);
  Session.TableChanged();
}

void TOnlineTable::Leave() {
  if (!Open || SeatNumber == 0) return;
  Send(TLeave{});
  // The seat is the computer's now and its token spent.
  SeatNumber = 0;
  SeatToken = {};
  Session.SyncTableMenu();
  Session.TableChanged();
}

bool TOnlineTable::Play(uint8_t slot, uint8_t card, uint8_t pile) {
  if (!Open || SeatNumber == 0) return false;
  const TPlay play{State.Server().Deal, slot, card, pile};
  if (!State.Predict(OutSeq + 1, play)) return false;
  Send(play);
  return true;
}

bool TOnlineTable::Turn() {
  if (!Open || SeatNumber == 0 || !State.PredictTurn(OutSeq + 1)) return false;
  Send(TTurn{State.Server().Deal});
  return true;
}

void TOnlineTable::Send(const TMessage& message) {
  // Between sockets nothing goes out: the next one starts with Rejoin.
  if (!Open) return;
  Out(Encode(message, ++OutSeq));
}

void TOnlineTable::Handle(const TMessage& message) {
  if (const auto* welcome = std::get_if<TWelcome>(&message)) {
    SeatNumber = welcome->Seat;
    SeatToken = welcome->Token;
    return Session.TableChanged();
  }
  if (const auto* seats = std::get_if<TSeatList>(&message)) {
    const bool wasHost = Host();
    SeatsTold = *seats;
    SeatsKnown = true;
    Session.SyncTableMenu();
    Session.TableChanged();
    if (Unshown) ShowResults(*std::exchange(Unshown, std::nullopt));
    // The host who would have answered left: the question is this seat's now.
    if (!wasHost && Host() && ResultsWait && !Unshown) AskContinue();
    return;
  }
  if (const auto* view = std::get_if<TView>(&message)) {
    const TView& was = State.Server();
    const bool newDeal =
        view->Phase == TPhase::Running && (was.Phase != TPhase::Running || view->Deal != was.Deal);
    if (view->Phase != TPhase::RoundOver) ResultsWait = false;
    State.Apply(*view);
    Session.ShowTable(newDeal);
    Session.SyncTableMenu();
    return;
  }
  if (const auto* refused = std::get_if<TRefused>(&message)) {
    if (refused->Reason == TReason::TableFull || refused->Reason == TReason::UnknownToken) {
      (refused->Reason == TReason::TableFull ? TableFull : BadToken) = true;
      return Session.TableChanged();
    }
    State.Refuse(refused->Seq);
    return Session.ShowTable(false);
  }
  if (const auto* results = std::get_if<TResults>(&message)) {
    // The round is over on this screen at once, as the server's next view
    // will say: the table is cleared before the dialogs, as on one screen.
    const TView& was = State.Server();
    const TView bare =
        BareView(was.Ack, was.Deal, results->GameOver ? TPhase::Idle : TPhase::RoundOver);
    State = TClientState{};
    State.Apply(bare);
    Session.ShowTable(false);
    ResultsWait = !results->GameOver;
    if (!SeatsKnown) {
      Unshown = *results;
      return;
    }
    ShowResults(*results);
  }
}

void TOnlineTable::ShowResults(const TResults& results) {
  Session.ShowTableResults(results);
  // Only the host is asked; the others wait for the answer's next deal.
  if (ResultsWait && Host()) AskContinue();
}

void TOnlineTable::AskContinue() {
  ResultsWait = false;
  Send(TContinue{Session.AskContinue()});
}
