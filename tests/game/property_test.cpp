#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"
#include "game/random.h"

namespace {

// Whole rounds with every seat, the human's too, moved by the computer's
// chooser. The view keeps its own account of what reached the piles, from
// the draws alone, so the model's counts are checked against something it
// did not compute.
class TTrackingView : public TGameView {
 public:
  void Redraw() override {
    // A deal repaints with the round running; start a fresh account.
    if (Game->Running) {
      for (auto& cards : PileCards) cards.clear();
      for (auto& cards : Played) cards.clear();
      if (AfterDeal) AfterDeal();
    }
  }
  void DrawSlot(uint16_t player, uint16_t slot, uint16_t card) override {
    SlotDraws.push_back({player, slot, card});
  }
  void DrawPile(uint16_t pile, uint16_t card) override {
    ++PileDraws;
    if (pile < 1 || pile > 16) {
      Fault("pile " + std::to_string(pile) + " drawn");
      return;
    }
    std::vector<uint8_t>& cards = PileCards[pile];
    // A closed pile is drawn as its back; the card laid is the ten after the
    // previous top.
    const int laid = card == ClosedPile ? (cards.empty() ? 0 : cards.back() + 1) : card;
    if (laid < 1 || laid > 40 || (card == ClosedPile && !IsTen(static_cast<uint16_t>(laid)))) {
      Fault("pile " + std::to_string(pile) + " drawn with " + std::to_string(card));
      return;
    }
    cards.push_back(static_cast<uint8_t>(laid));
    Played[Mover].push_back(static_cast<uint8_t>(laid));
  }
  // Checks the results, then answers Yes: the game goes on until over.
  void RoundOver(uint16_t winner) override {
    CheckResults(winner);
    if (Game->GameOver) ++ScoresShown;
    Game->Continue(true);
  }
  void CheckResults(uint16_t winner) {
    ++RoundsEnded;
    DrawsAtResults = Draws ? *Draws : 0;
    if (DeadEndExpected) {
      // The fewest reserve cards left wins; the first such seat among equals.
      std::array<int, 4> left{};
      for (uint16_t p = 1; p <= 4; ++p) left[p - 1u] = Game->Players[p].ReserveCount;
      const auto fewest = std::min_element(left.begin(), left.end()) - left.begin() + 1;
      if (winner != fewest)
        Fault("dead table won by " + std::to_string(winner) + ", not " + std::to_string(fewest));
    } else {
      if (winner != Mover)
        Fault("winner " + std::to_string(winner) + ", mover " + std::to_string(Mover));
      if (Game->Players[winner].ReserveCount != 0) Fault("winner's reserve not empty");
    }
    if (Game->Running) Fault("results shown with the round running");
    for (uint16_t p = 1; p <= 4; ++p) {
      const TPlayer& player = Game->Players[p];
      const int32_t points = static_cast<int32_t>(Played[p].size()) - 2 * player.ReserveCount;
      if (player.Penalty != player.ReserveCount || player.Points != points ||
          player.TotalPoints != Totals[p] + points) {
        Fault("player " + std::to_string(p) + " scored " + std::to_string(player.Points) +
              ", total " + std::to_string(player.TotalPoints));
      }
      Totals[p] += points;
    }
    RoundEndState = CheckTable(/*running=*/false);
  }
  void SetMenuEnabled(TMenuItem, bool) override {}

  // Every player's live cards and the cards it laid make one deck; every pile
  // is one colour's run from its one, and its top is what the model holds.
  std::string CheckTable(bool running) const {
    // Built only on a fault: a stream per check would dominate the run time.
    std::unique_ptr<std::ostringstream> out;
    auto report = [&out]() -> std::ostringstream& {
      if (!out) out = std::make_unique<std::ostringstream>();
      return *out;
    };
    for (uint16_t p = 1; p <= 4; ++p) {
      const TPlayer& player = Game->Players[p];
      std::array<int, 41> count{};
      bool range = player.StockCount <= 27 && player.ReserveCount <= 10;
      auto add = [&](int card) {
        if (card >= 1 && card <= 40) {
          ++count[static_cast<size_t>(card)];
        } else {
          range = false;
        }
      };
      if (range) {
        for (int i = 1; i <= player.StockCount; ++i) add(player.Stock[i]);
        for (int i = 1; i <= player.ReserveCount; ++i) add(player.Reserve[i]);
      }
      for (int i = 1; i <= 3; ++i) add(player.Row[i]);
      for (uint8_t card : Played[p]) add(card);
      if (!range) report() << "player " << p << ": a count or card out of range; ";
      for (int card = 1; card <= 40; ++card) {
        if (count[static_cast<size_t>(card)] != 1) {
          report() << "player " << p << " holds card " << card << " "
                   << count[static_cast<size_t>(card)] << " times; ";
        }
      }
      if (player.StockCount >= 1 && (player.StockPos < 1 || player.StockPos > player.StockCount)) {
        report() << "player " << p << " stock position " << int{player.StockPos} << " of "
                 << int{player.StockCount} << "; ";
      }
      if (player.CardsPlayed != Played[p].size()) {
        report() << "player " << p << " counts " << int{player.CardsPlayed} << " played, laid "
                 << Played[p].size() << "; ";
      }
      if (running && player.ReserveCount == 0)
        report() << "player " << p << " reserve empty in play; ";
    }
    if (Game->PileCount > 16) report() << "pile count " << int{Game->PileCount} << "; ";
    for (uint16_t i = 1; i <= 16; ++i) {
      const uint16_t top = Game->Piles[i];
      const std::vector<uint8_t>& cards = PileCards[i];
      if ((i <= Game->PileCount) != (top != NoCard)) report() << "pile " << i << " out of order; ";
      if (top > ClosedPile || IsTen(top)) report() << "pile " << i << " holds " << top << "; ";
      for (size_t k = 0; k < cards.size(); ++k) {
        const bool follows =
            k == 0 ? IsOne(cards[0]) : !IsTen(cards[k - 1]) && cards[k] == cards[k - 1] + 1;
        if (!follows) report() << "pile " << i << " has " << int{cards[k]} << " at " << k << "; ";
      }
      const uint16_t expected = cards.empty()         ? NoCard
                                : IsTen(cards.back()) ? ClosedPile
                                                      : cards.back();
      if (top != expected)
        report() << "pile " << i << " top " << top << ", laid " << expected << "; ";
    }
    return out ? out->str() : std::string();
  }

  // From this view's own account of the piles, not the model's: no card a
  // seat can ever offer (its live stock, its reserve top, its row) is a one
  // or the successor of a pile's last card.
  bool DeadByAccount() const {
    std::array<bool, 42> wanted{};
    for (const int one : {1, 11, 21, 31}) wanted[static_cast<size_t>(one)] = true;
    for (const auto& cards : PileCards)
      if (!cards.empty() && !IsTen(cards.back())) wanted[cards.back() + 1u] = true;
    for (uint16_t p = 1; p <= 4; ++p) {
      const TPlayer& player = Game->Players[p];
      std::vector<uint8_t> live(player.Row + 1, player.Row + 4);
      live.insert(live.end(), player.Stock + 1, player.Stock + player.StockCount + 1);
      if (player.ReserveCount != 0) live.push_back(player.Reserve[player.ReserveCount]);
      for (const uint8_t card : live)
        if (card <= 40 && wanted[card]) return false;
    }
    return true;
  }

  void Fault(const std::string& what) {
    if (Faults.empty()) Faults = what;
  }

  TGame* Game = nullptr;
  uint16_t Mover = 0;
  std::array<std::vector<uint8_t>, 17> PileCards;
  std::array<std::vector<uint8_t>, 5> Played;
  std::array<int32_t, 5> Totals{};
  std::vector<std::array<uint16_t, 3>> SlotDraws;
  int PileDraws = 0;
  int RoundsEnded = 0;
  int ScoresShown = 0;
  std::string RoundEndState;
  std::string Faults;
  // Set while a tick runs on a table this view finds dead.
  bool DeadEndExpected = false;
  const uint64_t* Draws = nullptr;
  uint64_t DrawsAtResults = 0;
  std::function<void()> AfterDeal;
};

// The game's generator, watched: it counts the draws, and the first draw of
// an armed tick, the seat that moves, becomes the view's mover.
class TWatchedRandom : public TRandom {
 public:
  explicit TWatchedRandom(uint32_t seed) : Engine(seed) {}
  uint32_t Random(uint32_t n) override {
    const uint32_t r = Engine.Random(n);
    ++Draws;
    if (TickMover) {
      *TickMover = static_cast<uint16_t>(r + 2);
      TickMover = nullptr;
    }
    return r;
  }
  TMtRandom Engine;
  uint64_t Draws = 0;
  uint16_t* TickMover = nullptr;
};

// A round where nobody has laid a card for this many moves is stuck: every
// card that could go is buried under a reserve top.
constexpr int StallLimit = 1500;

// One game from one seed, checked after every move.
class TRoundRunner {
 public:
  explicit TRoundRunner(uint32_t seed) : Rng(seed), Chooser(seed * 7919u + 1u) {
    Game.Create(View, Rng);
    View.Game = &Game;
    View.Draws = &Rng.Draws;
    NewGame();
  }

  void NewGame() {
    View.Totals = {};
    Game.ResetScores();
    Game.NewRound();
  }

  uint16_t AnyPlayer() { return static_cast<uint16_t>(Chooser.Random(4) + 1); }

  // One move, by the computer's chooser or, with stockOnly, the way a human
  // who plays only from the stock would: the stock card if it fits (pile
  // first, then the take, as a drop does), else a turn. Returns what went
  // wrong, or nothing.
  std::string Move(uint16_t mover, bool stockOnly) {
    View.Mover = mover;
    return Checked([&]() -> std::string {
      if (stockOnly) {
        PlayStockCard(mover);
        return "";
      }
      Game.PendingCpuPlayer = static_cast<uint8_t>(Chooser.Random(3) + 2);
      Game.CpuMove(mover);
      return Game.PendingCpuPlayer != 0 ? "a deferred move outlived CpuMove" : "";
    });
  }

  // One timer tick, its seat learnt from its first draw. On a table the
  // view's own account finds dead, the tick must end the round before it
  // draws anything; on any other it draws its seat and its chance first.
  std::string Tick() {
    const bool dead = View.DeadByAccount();
    const uint64_t before = Rng.Draws;
    View.DeadEndExpected = dead;
    Rng.TickMover = &View.Mover;
    const int endedBefore = View.RoundsEnded;
    std::string fault = Checked([&] {
      Game.TimerTick();
      return std::string();
    });
    Rng.TickMover = nullptr;
    View.DeadEndExpected = false;
    if (!fault.empty()) return fault;
    const bool ended = View.RoundsEnded != endedBefore;
    if (dead && !(ended && View.DrawsAtResults == before))
      return "a dead table played on, or drew before its end";
    if (!dead && (ended ? View.DrawsAtResults : Rng.Draws) < before + 2)
      return "a live table's tick drew less than its seat and chance";
    DeadEnded = dead;
    return "";
  }

  template <typename Action>
  std::string Checked(Action action) {
    View.PileDraws = 0;
    View.SlotDraws.clear();
    const int endedBefore = View.RoundsEnded;
    const int scoresBefore = View.ScoresShown;
    const std::string failed = action();
    if (!failed.empty()) return failed;
    ++Moves;
    if (!View.Faults.empty()) return View.Faults;
    if (View.PileDraws > 1) return std::to_string(View.PileDraws) + " cards laid in one move";
    Laid = View.PileDraws == 1;
    RoundEnded = View.RoundsEnded != endedBefore;
    if (RoundEnded) {
      if (!View.RoundEndState.empty()) return "at the round's end: " + View.RoundEndState;
      ++Rounds;
      const bool reached = View.ScoresShown != scoresBefore;
      const int32_t best = *std::max_element(View.Totals.begin() + 1, View.Totals.end());
      if (reached != (best >= 100)) return "game end with a best total of " + std::to_string(best);
      if (Game.GameOver != (reached ? 1 : 0) || Game.Running != (reached ? 0 : 1)) {
        return "wrong state after the round's end";
      }
      if (reached) {
        ++Games;
        NewGame();
      }
    } else {
      for (const auto& [player, slot, card] : View.SlotDraws) {
        if (player != View.Mover || card != Game.ShownCard(player, slot)) {
          return "drew " + std::to_string(card) + " at " + std::to_string(player) + "/" +
                 std::to_string(slot);
        }
      }
    }
    return View.CheckTable(/*running=*/true);
  }

  // Rearranges a freshly dealt hand so the stock holds the player's 27 lowest
  // cards: the stock can then run dry before any reserve does.
  void LowCardsToStock(uint16_t player) {
    TPlayer& p = Game.Players[player];
    std::vector<uint8_t> cards(p.Stock + 1, p.Stock + 28);
    cards.insert(cards.end(), p.Reserve + 1, p.Reserve + 11);
    cards.insert(cards.end(), p.Row + 1, p.Row + 4);
    std::stable_sort(cards.begin(), cards.end(),
                     [](uint8_t a, uint8_t b) { return (a - 1) % 10 < (b - 1) % 10; });
    std::copy(cards.begin(), cards.begin() + 27, p.Stock + 1);
    std::copy(cards.begin() + 27, cards.begin() + 37, p.Reserve + 1);
    std::copy(cards.begin() + 37, cards.end(), p.Row + 1);
  }

  // Moves k of a freshly dealt seat's ones to the bottom of its reserve, where
  // they wait for every reserve card above them.
  void BuryOnes(uint16_t player, uint32_t k) {
    TPlayer& p = Game.Players[player];
    std::vector<uint8_t*> places;
    for (int i = 1; i <= 27; ++i) places.push_back(&p.Stock[i]);
    for (int i = 1; i <= 3; ++i) places.push_back(&p.Row[i]);
    for (int i = 1; i <= 10; ++i) places.push_back(&p.Reserve[i]);
    for (uint32_t i = 1; i <= k; ++i) {
      uint8_t* const bottom = &p.Reserve[i];
      for (uint8_t* place : places) {
        if (IsOne(*bottom)) break;
        if (IsOne(*place) && !(place > p.Reserve && place < bottom)) std::swap(*place, *bottom);
      }
    }
  }

  TWatchedRandom Rng;
  TMtRandom Chooser;
  TTrackingView View;
  TGame Game;
  long long Moves = 0;
  int Rounds = 0;
  int Games = 0;
  bool Laid = false;
  bool RoundEnded = false;
  bool DeadEnded = false;

 private:
  void PlayStockCard(uint16_t mover) {
    const uint16_t card = Game.OfferedCard(mover, StockSlot);
    if (card != NoCard && Game.Fits(card)) {
      if (IsOne(card)) {
        Game.StartPile(mover, card);
      } else {
        Game.AddToPile(mover, card, Game.HighestPileFor(card));
      }
      Game.TakeFromSlot(mover, StockSlot);
    } else if (Game.Players[mover].StockCount != 0) {
      Game.Players[mover].TurnStock();
    }
    Game.CheckRoundEnd(mover);
  }
};

TEST(PropertyTest, WholeRoundsKeepEveryDeckWholeAndEveryPileARun) {
  constexpr uint32_t Seeds[] = {1, 2, 3, 5, 8, 13, 21, 34};
  constexpr int RoundsPerSeed = 300;
  long long moves = 0;
  int rounds = 0;
  int stalls = 0;
  int games = 0;
  for (const uint32_t seed : Seeds) {
    TRoundRunner run(seed);
    int seedStalls = 0;
    int idle = 0;
    while (run.Rounds + seedStalls < RoundsPerSeed) {
      const uint16_t mover = run.AnyPlayer();
      const std::string fault = run.Move(mover, /*stockOnly=*/false);
      ASSERT_EQ(fault, "") << "seed " << seed << ", move " << run.Moves << " by " << mover;
      if (run.Laid || run.RoundEnded) {
        idle = 0;
      } else if (++idle > StallLimit) {
        ++seedStalls;
        idle = 0;
        run.NewGame();
      }
    }
    moves += run.Moves;
    rounds += run.Rounds;
    stalls += seedStalls;
    games += run.Games;
  }
  std::printf("property: %lld moves, %d rounds ended (%d games finished), %d stalled\n", moves,
              rounds, games, stalls);
  EXPECT_LT(stalls, rounds / 10);
  EXPECT_GT(games, 0);
}

// Natural play rarely empties a stock before some reserve runs out, so these
// rounds first drain the human seat's stock of its lowest cards and then play
// on with every seat: the used-up stock's last card must never come back.
TEST(PropertyTest, AUsedUpStockNeverOffersItsLastCardAgain) {
  constexpr uint32_t Seeds[] = {101, 202, 303, 404};
  constexpr int RoundsPerSeed = 60;
  long long moves = 0;
  long long emptyStockMoves = 0;
  int drained = 0;
  int stalls = 0;
  for (const uint32_t seed : Seeds) {
    TRoundRunner run(seed);
    for (int round = 0; round < RoundsPerSeed; ++round) {
      run.LowCardsToStock(1);
      int idle = 0;
      while (run.Game.Players[1].StockCount != 0 && idle <= StallLimit) {
        const std::string fault = run.Move(1, /*stockOnly=*/true);
        ASSERT_EQ(fault, "") << "seed " << seed << ", draining move " << run.Moves;
        idle = run.Laid ? 0 : idle + 1;
      }
      if (run.Game.Players[1].StockCount != 0) {
        ++stalls;
        run.NewGame();
        continue;
      }
      ++drained;
      idle = 0;
      do {
        const uint16_t mover = run.AnyPlayer();
        if (mover == 1) ++emptyStockMoves;
        const std::string fault = run.Move(mover, /*stockOnly=*/false);
        ASSERT_EQ(fault, "") << "seed " << seed << ", move " << run.Moves << " by " << mover;
        ASSERT_TRUE(run.RoundEnded || run.Game.Players[1].StockCount == 0);
        idle = run.Laid ? 0 : idle + 1;
      } while (!run.RoundEnded && idle <= StallLimit);
      if (!run.RoundEnded) {
        ++stalls;
        run.NewGame();
      }
    }
    moves += run.Moves;
  }
  std::printf(
      "drained stock: %lld moves, %d rounds drained, %lld moves from an empty stock, %d stalled\n",
      moves, drained, emptyStockMoves, stalls);
  EXPECT_GT(drained, 0);
}

// Rounds paced by the timer tick, the human's seat moving as often as each
// computer seat. Deals that bury up to three of each seat's ones at the bottom
// of its reserve make rounds that can never be finished common: each must end
// at the first tick after its table dies, never earlier, and none may stall.
TEST(PropertyTest, NoRoundStallsAndEveryDeadTableEndsAtTheNextTick) {
  constexpr uint32_t Seeds[] = {7, 77, 777, 7777};
  constexpr int RoundsPerSeed = 250;
  int rounds = 0;
  int deadEnds = 0;
  int longestDry = 0;
  for (const uint32_t seed : Seeds) {
    TRoundRunner run(seed);
    run.Game.SetLevel(10);
    run.View.AfterDeal = [&run] {
      const uint32_t buried = run.Chooser.Random(4);
      for (uint16_t p = 1; p <= 4; ++p) run.BuryOnes(p, buried);
    };
    run.NewGame();
    int dry = 0;
    while (run.Rounds < RoundsPerSeed) {
      if (run.Chooser.Random(3) == 0) {
        const std::string fault = run.Move(1, /*stockOnly=*/false);
        ASSERT_EQ(fault, "") << "seed " << seed << ", move " << run.Moves << " by the human";
        dry = run.Laid || run.RoundEnded ? 0 : dry + 1;
      }
      const std::string fault = run.Tick();
      ASSERT_EQ(fault, "") << "seed " << seed << ", tick at move " << run.Moves;
      deadEnds += run.DeadEnded;
      dry = run.Laid || run.RoundEnded ? 0 : dry + 1;
      longestDry = std::max(longestDry, dry);
      ASSERT_LT(dry, StallLimit) << "seed " << seed << ": a round stalled at move " << run.Moves;
    }
    rounds += run.Rounds;
  }
  std::printf("ticked rounds: %d ended, %d of them on a dead table; longest dry spell %d\n", rounds,
              deadEnds, longestDry);
  EXPECT_GT(deadEnds, rounds / 20);
  EXPECT_GT(rounds - deadEnds, rounds / 2);
}

}  // namespace
