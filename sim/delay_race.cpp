// quorvane-delay-race: what a slow line costs a person at an online table.
// One person and three computer seats at the server's own table, on a
// simulated clock: what the table sends the person arrives DELAY ms later,
// the person reacts to what their screen shows after a human's reaction
// time, and their drop arrives DELAY ms after they make it. The table judges
// by arrival, as the server does; the computer seats have no line at all.
// Counts how the person's drops end: landed, refused at the server because
// another card got there first, or gone home on the person's own screen
// because the pile changed before the drop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "game/random.h"
#include "online/client_state.h"
#include "online/codec.h"
#include "server/table.h"

namespace {

using namespace online;

class TSeededTokens : public server::TTokenSource {
 public:
  TToken Next() override {
    TToken t{};
    t[0] = ++Count;
    return t;
  }
  uint8_t Count = 0;
};

struct TTally {
  int Rounds = 0;
  int Landed = 0;
  int LostAtServer = 0;  // refused: another card reached the pile first
  int WentHome = 0;      // the person's screen showed the pile taken before the drop
  int PersonCards = 0;   // cards the person played, over all rounds
  int CpuCards = 0;      // cards the three computer seats played
  int PersonWins = 0;
};

// A person on a line of `delayMs` each way, reacting in `reactionMs` on
// average, against the computer at `level`, for `rounds` rounds.
TTally Run(int level, int delayMs, int reactionMs, int rounds, uint32_t seed) {
  TMtRandom random(seed);
  TSeededTokens tokens;
  server::TTable table(random, tokens);
  std::mt19937 person(seed * 7 + 1);
  constexpr server::TConn Conn = 1;
  int64_t now = 0;

  struct TInFlight {
    int64_t At;
    std::vector<uint8_t> Frame;
  };
  std::deque<TInFlight> down, up;  // one line: each way in order
  uint32_t outSeq = 0, inSeq = 0;
  TClientState state;
  TTally tally;
  bool gameOver = false;
  auto send = [&](const TMessage& m) { up.push_back({now + delayMs, Encode(m, ++outSeq)}); };

  // The drop the person is making: chosen on what the screen showed, let go
  // a reaction time later.
  std::optional<TPlay> hand;
  bool turning = false;
  uint32_t turnSeq = 0;
  int64_t letGo = 0;
  std::vector<std::pair<uint32_t, TPlay>> sent;  // drops awaiting an answer

  table.Open(Conn, now);
  send(TJoin{"P"});
  send(TLevel{static_cast<uint8_t>(level)});
  send(TNewGame{});
  std::uniform_int_distribution<int> react(reactionMs / 2, reactionMs * 3 / 2);

  while (tally.Rounds < rounds) {
    now += 1;
    while (!up.empty() && up.front().At <= now) {
      table.Receive(Conn, up.front().Frame, now);
      up.pop_front();
    }
    table.Tick(now);
    server::TOutbox out = table.TakeOutbox();
    for (auto& frame : out.Sends) down.push_back({now + delayMs, std::move(frame.Bytes)});
    if (!out.Closes.empty()) {
      std::fprintf(stderr, "quorvane-delay-race: the table closed the person's line: %s\n",
                   out.Closes.front().Why);
      std::exit(1);
    }
    while (!down.empty() && down.front().At <= now) {
      TMessage m;
      if (Decode(down.front().Frame, TDirection::ToClient, inSeq, m) != TDecodeError::None) {
        std::fprintf(stderr, "quorvane-delay-race: the table sent a bad frame\n");
        std::exit(1);
      }
      down.pop_front();
      inSeq += 1;
      if (const auto* v = std::get_if<TView>(&m)) {
        state.Apply(*v);
        std::erase_if(sent, [&](const auto& s) {
          if (s.first > v->Ack) return false;
          // Answered by this view: landed unless the card is still at home.
          if (v->Places[0][s.second.Slot - 1] != s.second.Card) tally.Landed += 1;
          return true;
        });
      } else if (const auto* r = std::get_if<TRefused>(&m)) {
        state.Refuse(r->Seq);
        if (r->Seq == turnSeq) turnSeq = 0;
        std::erase_if(sent, [&](const auto& s) {
          if (s.first != r->Seq) return false;
          if (r->Reason == TReason::LostRace) tally.LostAtServer += 1;
          return true;
        });
      } else if (const auto* res = std::get_if<TResults>(&m)) {
        tally.Rounds += 1;
        tally.PersonCards += res->Places[0].Cards;
        for (int p = 1; p < 4; ++p) tally.CpuCards += res->Places[p].Cards;
        if (res->Winner == 1) tally.PersonWins += 1;
        gameOver = res->GameOver;
        send(gameOver ? TMessage{TNewGame{}} : TMessage{TContinue{true}});
        hand.reset();
        turning = false;
        turnSeq = 0;
      }
    }

    const TView shown = state.Shown();
    if (shown.Phase != TPhase::Running) continue;
    // A turned stock is looked at once it shows its next card: at once where
    // the server told it ahead, else when the server tells it.
    if (turnSeq > state.Server().Ack && shown.Places[0][StockSlot - 1] == ClosedPile) continue;
    if (!hand && !turning) {
      // What the person sees fit now, row first as a player's eye runs.
      for (uint8_t slot = SlotsPerSeat; slot >= 1 && !hand; --slot) {
        const uint8_t card = shown.Places[0][slot - 1];
        if (card == 0 || card > 40) continue;
        for (uint8_t pile = 0; pile <= PileCount && !hand; ++pile) {
          const TPlay play{shown.Deal, slot, card, pile};
          TClientState trial = state;
          if (trial.Predict(outSeq + 1, play)) hand = play;
        }
      }
      if (!hand) turning = true;
      letGo = now + react(person);
    } else if (now >= letGo) {
      if (hand) {
        if (state.Predict(outSeq + 1, *hand)) {
          sent.push_back({outSeq + 1, *hand});
          send(*hand);
        } else if (shown.Places[0][hand->Slot - 1] == hand->Card) {
          tally.WentHome += 1;
        }
        hand.reset();
      } else {
        if (state.PredictTurn(outSeq + 1)) {
          turnSeq = outSeq + 1;
          send(TTurn{shown.Deal});
        }
        turning = false;
      }
    }
  }
  return tally;
}

void Usage(FILE* out) {
  std::fprintf(out,
               "usage: quorvane-delay-race [--rounds N] [--level L] [--reaction MS] [--seed S]\n"
               "  --rounds N     rounds at each level and delay (default 200)\n"
               "  --level L      the computer's level L alone (default 1, 5 and 10)\n"
               "  --reaction MS  the person's mean reaction time (default 500)\n"
               "  --seed S       the tables' seed (default 1)\n"
               "Prints, by computer level and one-way delay, how the person's drops end.\n");
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 200, reaction = 500, only = 0;
  uint32_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (!std::strcmp(argv[i], "--rounds") && value) {
      rounds = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--level") && value) {
      only = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--reaction") && value) {
      reaction = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--seed") && value) {
      seed = static_cast<uint32_t>(std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--help")) {
      Usage(stdout);
      return 0;
    } else {
      Usage(stderr);
      return 2;
    }
  }
  if (rounds < 1 || reaction < 2 || only < 0 || only > 10) {
    Usage(stderr);
    return 2;
  }
  std::printf(
      "level delay  drops  landed  lost-at-server  went-home  person/cpu-cards  person-wins\n");
  const std::vector<int> levels = only != 0 ? std::vector<int>{only} : std::vector<int>{1, 5, 10};
  for (const int level : levels) {
    for (const int delay : {0, 25, 50, 100, 150, 300}) {
      const TTally t = Run(level, delay, reaction, rounds, seed);
      const int drops = t.Landed + t.LostAtServer + t.WentHome;
      const auto pct = [&](int n) { return drops ? 100.0 * n / drops : 0.0; };
      std::printf("%5d %5d %6d  %5.1f%%  %13.1f%%  %8.1f%%  %16.2f  %10.1f%%\n", level, delay,
                  drops, pct(t.Landed), pct(t.LostAtServer), pct(t.WentHome),
                  t.CpuCards ? 3.0 * t.PersonCards / t.CpuCards : 0.0,
                  100.0 * t.PersonWins / t.Rounds);
      std::fflush(stdout);
    }
  }
  return 0;
}
