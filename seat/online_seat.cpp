#include "seat/online_seat.h"

#include <span>
#include <string>
#include <utility>

#include "game/player.h"
#include "online/codec.h"
#include "session/session.h"

using namespace online;

TOnlineSeat::TOnlineSeat(TSession& session, TSend send)
    : Session(session), Screen(session.Sit(*this)), Out(std::move(send)) {
  ShowMenu();
}

TOnlineSeat::~TOnlineSeat() { Session.Stand(); }

bool TOnlineSeat::Join(const std::string& name) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
  if (!ValidName(std::span(bytes, name.size()))) return false;
  Open = true;
  TableFull = false;
  BadToken = false;
  Send(TJoin{name});
  return true;
}

void TOnlineSeat::Rejoin(const TToken& token) {
  Open = true;
  TableFull = false;
  BadToken = false;
  Send(TRejoin{token});
}

bool TOnlineSeat::Receive(const uint8_t* data, size_t size) {
  TMessage message;
  if (Decode(std::span(data, size), TDirection::ToClient, InSeq, message) != TDecodeError::None)
    return false;
  InSeq += 1;
  Waiting.push_back(std::move(message));
  Pump();
  return true;
}

void TOnlineSeat::Pump() {
  // A dialog that a message opens may close before its call returns, and
  // then asks for the rest from inside this loop: the loop goes on instead.
  if (Pumping) return;
  Pumping = true;
  while (!Waiting.empty() && !Screen.DialogUp()) {
    const TMessage message = std::move(Waiting.front());
    Waiting.pop_front();
    Handle(message);
  }
  Pumping = false;
}

void TOnlineSeat::Lost() {
  Open = false;
  OutSeq = 0;
  InSeq = 0;
  // The server tells a new socket afresh what it still has to say.
  Waiting.clear();
  // Nobody will answer the drops sent on the old socket: their cards go
  // home until the server's next view says where they are.
  const TView last = State.Server();
  State = TClientState{};
  State.Apply(last);
  ShowTable(false);
  Screen.TableChanged();
}

void TOnlineSeat::Leave() {
  if (!Open || SeatNumber == 0) return;
  Send(TLeave{});
  // The seat is the computer's now and its token spent.
  SeatNumber = 0;
  SeatToken = {};
  ShowMenu();
  Screen.TableChanged();
}

bool TOnlineSeat::Play(uint16_t slot, uint16_t card, uint16_t pile) {
  if (!Open || SeatNumber == 0) return false;
  const TPlay play{State.Server().Deal, static_cast<uint8_t>(slot), static_cast<uint8_t>(card),
                   static_cast<uint8_t>(pile)};
  if (!State.Predict(OutSeq + 1, play)) return false;
  Send(play);
  ShowTable(false);
  return true;
}

void TOnlineSeat::Turn() {
  if (!Open || SeatNumber == 0 || !State.PredictTurn(OutSeq + 1)) return;
  Send(TTurn{State.Server().Deal});
  ShowTable(false);
}

void TOnlineSeat::Continue(bool yes) {
  if (!std::exchange(Asked, false)) return;
  Send(TContinue{yes});
}

void TOnlineSeat::Send(const TMessage& message) {
  // Between sockets nothing goes out: the next one starts with Rejoin.
  if (!Open) return;
  Out(Encode(message, ++OutSeq));
}

void TOnlineSeat::Handle(const TMessage& message) {
  // What beside the table speaks of the round (a page's guards against
  // leaving, its sheet) follows its phase.
  const TPhase was = Phase();
  HandleNews(message);
  if (Phase() != was) Screen.TableChanged();
}

void TOnlineSeat::HandleNews(const TMessage& message) {
  if (const auto* welcome = std::get_if<TWelcome>(&message)) {
    SeatNumber = welcome->Seat;
    SeatToken = welcome->Token;
    return Screen.TableChanged();
  }
  if (const auto* seats = std::get_if<TSeatList>(&message)) {
    const bool wasHost = Host();
    SeatsTold = *seats;
    SeatsKnown = true;
    ShowMenu();
    Screen.TableChanged();
    if (Unshown) return ShowResults(*std::exchange(Unshown, std::nullopt));
    // The host who would have answered left: the question is this seat's now.
    if (!wasHost && Host() && ResultsWait) {
      ResultsWait = false;
      Asked = true;
      Screen.ShowRoundEnd(TRoundEnd{std::nullopt, std::nullopt, true});
    }
    return;
  }
  if (const auto* view = std::get_if<TView>(&message)) {
    const TView& was = State.Server();
    const bool newDeal =
        view->Phase == TPhase::Running && (was.Phase != TPhase::Running || view->Deal != was.Deal);
    if (view->Phase != TPhase::RoundOver) ResultsWait = false;
    State.Apply(*view);
    ShowTable(newDeal);
    ShowMenu();
    return;
  }
  if (const auto* refused = std::get_if<TRefused>(&message)) {
    if (refused->Reason == TReason::TableFull || refused->Reason == TReason::UnknownToken) {
      (refused->Reason == TReason::TableFull ? TableFull : BadToken) = true;
      return Screen.TableChanged();
    }
    State.Refuse(refused->Seq);
    return ShowTable(false);
  }
  if (const auto* results = std::get_if<TResults>(&message)) {
    // The round is over on this screen at once, as the server's next view
    // will say: the table is cleared before the dialogs, as on one screen.
    const TView& was = State.Server();
    const TView bare =
        BareView(was.Ack, was.Deal, results->GameOver ? TPhase::Idle : TPhase::RoundOver);
    State = TClientState{};
    State.Apply(bare);
    ShowTable(false);
    ResultsWait = !results->GameOver;
    if (!SeatsKnown) {
      Unshown = *results;
      return;
    }
    ShowResults(*results);
  }
}

namespace {

std::string Value(int32_t n) { return ": " + std::to_string(n); }

}  // namespace

void TOnlineSeat::ShowResults(const TResults& results) {
  TRoundEnd end;
  TResultsText& text = end.Results.emplace();
  TScoreText score;
  text.Winner = std::to_string(results.Winner);
  for (size_t i = 0; i < online::Seats; ++i) {
    const TScoreLine& line = results.Places[i];
    text.Cards[i] = Value(line.Cards);
    text.Penalty[i] = Value(line.Penalty);
    text.Points[i] = Value(line.Points);
    text.TotalPoints[i] = Value(line.Total);
    text.Names[i] = score.Names[i] = SeatsTold.Places[i].Name;
    score.Score[i] = Value(line.Final);
  }
  if (results.GameOver) end.Score = score;
  // Only the host is asked; the others wait for the answer's next deal.
  if (ResultsWait && Host()) {
    ResultsWait = false;
    Asked = end.Ask = true;
  }
  Screen.ShowRoundEnd(end);
}
