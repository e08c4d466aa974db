// A bad network between players and the server: under delay with jitter, a
// long stall and a cut with a play in flight, no card is lost or doubled
// (checked on the server after every message any player gets) and every
// player's screen ends showing what the server holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "online/seat_view.h"
#include "tests/server/fault_proxy.h"
#include "tests/server/harness.h"
#include "tests/server/raw.h"
#include "tests/server/seated.h"

namespace servertest {
namespace {

using online::TPhase;
using online::TView;
using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point t) {
  return std::chrono::duration<double, std::milli>(TClock::now() - t).count();
}

// Every card in exactly one place, from the table as it is now: each
// player's live cards are distinct and with the cards it played make forty,
// the piles hold as many cards as were played, and each card index is there
// four times (a pile topped by value v holds its colour's 1..v; a closed
// pile, face down, holds a whole colour, and which one follows from the
// cards missing elsewhere).
std::string EveryCardOnce(const TGame& g) {
  int copies[41] = {};
  int closed = 0;
  int onPiles = 0;
  for (uint16_t pile = 1; pile <= 16; ++pile) {
    const uint16_t top = g.Piles[pile];
    if (top == 0) continue;
    if (top == ClosedPile) {
      closed += 1;
      onPiles += 10;
      continue;
    }
    if (top > 40 || IsTen(top))
      return "pile " + std::to_string(pile) + " shows " + std::to_string(top);
    const int colour = (top - 1) / 10;
    const int value = (top - 1) % 10 + 1;
    for (int v = 1; v <= value; ++v) copies[colour * 10 + v] += 1;
    onPiles += value;
  }
  int played = 0;
  for (uint16_t p = 1; p <= 4; ++p) {
    const TPlayer& pl = g.Players[p];
    if (pl.StockCount > 27 || pl.ReserveCount > 10) return "a count out of range";
    bool mine[41] = {};
    int live = 0;
    std::vector<uint16_t> cards(pl.Stock + 1, pl.Stock + 1 + pl.StockCount);
    cards.insert(cards.end(), pl.Reserve + 1, pl.Reserve + 1 + pl.ReserveCount);
    cards.insert(cards.end(), pl.Row + 1, pl.Row + 4);
    for (const uint16_t card : cards) {
      if (card < 1 || card > 40 || mine[card])
        return "player " + std::to_string(p) + " holds " + std::to_string(card) + " wrongly";
      mine[card] = true;
      copies[card] += 1;
      live += 1;
    }
    if (live + pl.CardsPlayed != 40) return "player " + std::to_string(p) + " has not forty cards";
    played += pl.CardsPlayed;
  }
  if (onPiles != played) return "the piles hold other than the cards played";
  int closedColours = 0;
  for (int colour = 0; colour < 4; ++colour) {
    const int inClosed = 4 - copies[colour * 10 + 1];
    for (int v = 1; v <= 10; ++v)
      if (inClosed < 0 || copies[colour * 10 + v] != 4 - inClosed)
        return "card " + std::to_string(colour * 10 + v) + " is not four times there";
    closedColours += inClosed;
  }
  if (closedColours != closed) return "the closed piles are not whole colours";
  return {};
}

constexpr size_t Players = 4;
constexpr size_t Proxied = 3;   // seats 0..2 through the proxy; the last sits direct
constexpr int WaitMs = 15'000;  // longer than any stall or delay below

// A server, a proxy in front of it, and four people at one table: every
// seat is a person's, so nothing moves while they wait and the end state
// holds still to be compared.
class TFaultTable {
 public:
  TFaultTable() : Proxy(Server.Port()) {}

  void SetDelay(int ms, int jitterMs) {
    Proxy.SetDelay(TWay::Up, ms, jitterMs);
    Proxy.SetDelay(TWay::Down, ms, jitterMs);
  }
  uint16_t PortOf(size_t i) const { return i < Proxied ? Proxy.Port() : Server.Port(); }

  // Everyone seated and a round dealt.
  bool Start() {
    Code = CreateTable(Server.Port());
    if (Code.empty()) return false;
    for (size_t i = 0; i < Players; ++i) {
      Seats.push_back(std::make_unique<TSeated>());
      TSeated& s = *Seats.back();
      if (!s.Client.Connect(PortOf(i), Code)) return false;
      s.Client.Send(online::TJoin{std::string("P").append(std::to_string(i + 1))});
      if (!Await(i, [&] { return s.Seat != 0 && s.View.Ack == s.Client.LastSeq(); })) return false;
    }
    Seats[0]->Client.Send(online::TNewGame{});
    for (size_t i = 0; i < Players; ++i)
      if (!Await(i, [&, i] { return Seats[i]->View.Phase == TPhase::Running; })) return false;
    return true;
  }

  // Seat `i` back on a new socket with its token, as a reload does.
  bool Rejoin(size_t i) {
    const online::TToken token = Seats[i]->Token;
    Seats[i] = std::make_unique<TSeated>();
    TSeated& s = *Seats[i];
    if (!s.Client.Connect(PortOf(i), Code)) return false;
    s.Client.Send(online::TRejoin{token});
    return Await(i, [&] { return s.Seat != 0 && s.View.Ack == s.Client.LastSeq(); });
  }

  // One message for seat `i`, then the cards counted on the server's loop.
  bool Pump(size_t i, int ms) {
    if (!Seats[i]->Pump(ms)) return false;
    Messages += 1;
    Server.OnLoop([&](server::TTableRegistry& tables) {
      const server::TTable* table = tables.Find(Code);
      ASSERT_NE(table, nullptr);
      if (table->Deal() > 0) {
        EXPECT_EQ(EveryCardOnce(table->Game()), "") << "after message " << Messages;
      }
    });
    return true;
  }
  bool Await(size_t i, const std::function<bool()>& done, int ms = WaitMs) {
    const auto until = TClock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - TClock::now()).count();
      if (left <= 0 || !Pump(i, static_cast<int>(left))) return false;
    }
    return true;
  }

  // A drop that fits on seat `i`'s screen, if there is one; rows first, so
  // that a reserve drop often follows a row drop still unanswered.
  std::optional<online::TPlay> Fitting(size_t i) const {
    const TSeated& s = *Seats[i];
    const TView shown = s.State.Shown();
    if (shown.Phase != TPhase::Running) return std::nullopt;
    for (uint8_t slot = online::SlotsPerSeat; slot >= 1; --slot)
      for (uint8_t pile = 0; pile <= online::PileCount; ++pile) {
        const online::TPlay play{shown.Deal, slot, shown.Places[0][slot - 1], pile};
        if (play.Card == 0 || play.Card > 40) continue;
        online::TClientState trial = s.State;
        if (trial.Predict(s.Client.LastSeq() + 1, play)) return play;
      }
    return std::nullopt;
  }
  // Seat `i` drops what fits or turns its stock; the message's number, or 0
  // if it had nothing to send.
  uint32_t Move(size_t i) {
    TSeated& s = *Seats[i];
    const uint32_t seq = s.Client.LastSeq() + 1;
    // Before the bytes go: the proxy may read them before Send returns.
    const auto at = TClock::now();
    if (const auto play = Fitting(i)) {
      s.State.Predict(seq, *play);
      s.Client.Send(*play);
    } else if (s.State.PredictTurn(seq)) {
      s.Client.Send(online::TTurn{s.View.Deal});
    } else {
      return 0;
    }
    Sent[i] = at;
    return seq;
  }
  bool Answered(size_t i, uint32_t seq) const {
    return Seats[i]->View.Ack >= seq || Seats[i]->LastRefused == seq;
  }
  bool AwaitAnswer(size_t i, uint32_t seq) {
    if (seq == 0) return true;
    if (!Await(i, [&] { return Answered(i, seq); })) return false;
    if (i < Proxied) AnswerMs.push_back(MsSince(Sent[i]));
    return true;
  }

  // `turns` times: every seat makes two moves at once on what its screen
  // shows, the second over the first still unanswered, as a quick player
  // does; then each waits for its answers. Plays race for the same piles.
  void Stretch(int turns) {
    for (int turn = 0; turn < turns; ++turn) {
      uint32_t seqs[Players];
      for (size_t i = 0; i < Players; ++i) {
        seqs[i] = Move(i);
        seqs[i] = std::max(seqs[i], Move(i));
      }
      for (size_t i = 0; i < Players; ++i)
        ASSERT_TRUE(AwaitAnswer(i, seqs[i])) << "seat " << i << " turn " << turn;
    }
  }

  // Once nobody moves, every screen comes to show what the server holds,
  // with nothing of its own laid over it.
  void ExpectSettled() {
    TView expected[Players];
    Server.OnLoop([&](server::TTableRegistry& tables) {
      const server::TTable* table = tables.Find(Code);
      ASSERT_NE(table, nullptr);
      for (size_t i = 0; i < Players; ++i)
        expected[i] =
            online::SeatView(table->Game(), Seats[i]->Seat, table->Phase(), table->Deal(), 0);
    });
    for (size_t i = 0; i < Players; ++i) {
      TSeated& s = *Seats[i];
      const auto settled = [&] {
        TView server = s.View;
        TView shown = s.State.Shown();
        server.Ack = shown.Ack = 0;
        return s.State.Pending() == 0 && server == expected[i] && shown == expected[i];
      };
      EXPECT_TRUE(Await(i, settled)) << "seat " << i << " does not show the server's table";
      EXPECT_EQ(s.Client.BadFrames(), 0);
    }
  }

  TRunning Server;
  TFaultProxy Proxy;
  std::string Code;
  std::vector<std::unique_ptr<TSeated>> Seats;
  TClock::time_point Sent[Players];
  std::vector<double> AnswerMs;  // drop to answer, at the seats behind the proxy
  int Messages = 0;
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty()
             ? 0
             : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

TEST(Fault, DelayWithJitterLosesNothing) {
  struct TCase {
    int Ms, JitterMs, Turns;
  };
  for (const TCase c : {TCase{50, 20, 8}, TCase{150, 50, 6}, TCase{300, 100, 4}}) {
    SCOPED_TRACE("delay " + std::to_string(c.Ms) + " ms");
    TFaultTable t;
    t.SetDelay(c.Ms, c.JitterMs);
    ASSERT_TRUE(t.Start());
    t.AnswerMs.clear();
    t.Stretch(c.Turns);
    t.ExpectSettled();
    // The delay was there: each way at least its least.
    ASSERT_FALSE(t.AnswerMs.empty());
    EXPECT_GE(*std::min_element(t.AnswerMs.begin(), t.AnswerMs.end()), 2 * (c.Ms - c.JitterMs));
    std::printf(
        "figure: %d ms +- %d each way: drop to answer p50 %.0f ms, p99 %.0f ms over %zu drops\n",
        c.Ms, c.JitterMs, Percentile(t.AnswerMs, 0.5), Percentile(t.AnswerMs, 0.99),
        t.AnswerMs.size());
  }
}

TEST(Fault, AStallHoldsEveryByteAndLosesNone) {
  TFaultTable t;
  t.SetDelay(50, 20);
  ASSERT_TRUE(t.Start());
  t.Stretch(2);
  const auto stalled = TClock::now();
  t.Proxy.Stall(5000);
  uint32_t seqs[Proxied];
  for (size_t i = 0; i < Proxied; ++i) seqs[i] = t.Move(i);
  // The seat with a good line plays on meanwhile, onto the same piles.
  const size_t direct = Players - 1;
  for (int move = 0; move < 5; ++move) ASSERT_TRUE(t.AwaitAnswer(direct, t.Move(direct)));
  for (size_t i = 0; i < Proxied; ++i) {
    ASSERT_TRUE(t.AwaitAnswer(i, seqs[i]));
    if (seqs[i] != 0) {
      EXPECT_GE(MsSince(stalled), 5000) << "an answer came through the stall";
    }
  }
  t.Stretch(2);
  t.ExpectSettled();
}

TEST(Fault, APlayCutBeforeItsAnswerLandsOnceOrNotAtAll) {
  // Whether the play reached the server before the cut: each way, the other
  // direction is held long enough that the cut comes first.
  for (const bool reached : {true, false}) {
    SCOPED_TRACE(reached ? "the play reached the server" : "the play was lost");
    TFaultTable t;
    t.SetDelay(50, 20);
    ASSERT_TRUE(t.Start());
    t.Stretch(2);
    t.ExpectSettled();
    // Seat 0 turns its stock until something fits; nobody else moves, so
    // the play it then makes fits the server's table too.
    std::optional<online::TPlay> play;
    for (int turn = 0; turn < 30 && !(play = t.Fitting(0)); ++turn) {
      ASSERT_TRUE(t.AwaitAnswer(0, t.Move(0)));
      t.ExpectSettled();
    }
    ASSERT_TRUE(play.has_value());
    t.Proxy.SetDelay(TWay::Up, reached ? 0 : 60'000);
    t.Proxy.SetDelay(TWay::Down, reached ? 60'000 : 0);
    const uint64_t readUp = t.Proxy.Read(TWay::Up);
    TSeated& a = *t.Seats[0];
    const uint8_t seat = a.Seat;
    const uint32_t seq = t.Move(0);
    ASSERT_NE(seq, 0u);
    // Bounded polls: until the server has played the card, or the proxy
    // holds the play.
    const auto until = TClock::now() + std::chrono::seconds(10);
    bool ready = false;
    while (!ready && TClock::now() < until) {
      if (reached) {
        t.Server.OnLoop([&](server::TTableRegistry& tables) {
          const TView v =
              online::SeatView(tables.Find(t.Code)->Game(), seat, TPhase::Running, 0, 0);
          ready = v.Places[0][play->Slot - 1] != play->Card;
        });
      } else {
        ready = t.Proxy.Read(TWay::Up) > readUp;
      }
      if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(ready);
    const auto cut = TClock::now();
    t.Proxy.Cut();
    while (t.Pump(0, WaitMs)) {
    }
    ASSERT_TRUE(a.Client.Ended());
    EXPECT_FALSE(t.Answered(0, seq)) << "the answer came before the cut";

    t.SetDelay(50, 20);
    ASSERT_TRUE(t.Rejoin(0));
    std::printf("figure: cut to the seat's view again, 50 ms each way: %.0f ms\n", MsSince(cut));
    for (size_t i = 1; i < Proxied; ++i) ASSERT_TRUE(t.Rejoin(i)) << "seat " << i;
    const TView back = t.Seats[0]->View;
    EXPECT_EQ(t.Seats[0]->Seat, seat);
    if (reached) {
      EXPECT_NE(back.Places[0][play->Slot - 1], play->Card);
      if (play->Pile == 0) {
        EXPECT_NE(std::find(back.Piles.begin(), back.Piles.end(), play->Card), back.Piles.end())
            << "the one started no pile";
      } else {
        EXPECT_EQ(back.Piles[play->Pile - 1], IsTen(play->Card) ? ClosedPile : play->Card);
      }
    } else {
      EXPECT_EQ(back.Places[0][play->Slot - 1], play->Card) << "a lost play was played";
    }
    t.Stretch(2);
    t.ExpectSettled();
  }
}

}  // namespace
}  // namespace servertest
