#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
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
  void ShowResults(uint16_t winner) override {
    ++RoundsEnded;
    if (winner != Mover)
      Fault("winner " + std::to_string(winner) + ", mover " + std::to_string(Mover));
    if (Game->Running) Fault("results shown with the round running");
    if (Game->Players[winner].ReserveCount != 0) Fault("winner's reserve not empty");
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
  void ShowScore() override { ++ScoresShown; }
  bool AskContinue() override { return true; }
  void SetMenuEnabled(TMenuItem, bool) override {}

  // Every player's live cards and the cards it laid make one deck; every pile
  // is one colour's run from its one, and its top is what the model holds.
  std::string CheckTable(bool running) const {
    std::ostringstream out;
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
      if (!range) out << "player " << p << ": a count or card out of range; ";
      for (int card = 1; card <= 40; ++card) {
        if (count[static_cast<size_t>(card)] != 1) {
          out << "player " << p << " holds card " << card << " " << count[static_cast<size_t>(card)]
              << " times; ";
        }
      }
      if (player.StockCount >= 1 && (player.StockPos < 1 || player.StockPos > player.StockCount)) {
        out << "player " << p << " stock position " << int{player.StockPos} << " of "
            << int{player.StockCount} << "; ";
      }
      if (player.CardsPlayed != Played[p].size()) {
        out << "player " << p << " counts " << int{player.CardsPlayed} << " played, laid "
            << Played[p].size() << "; ";
      }
      if (running && player.ReserveCount == 0) out << "player " << p << " reserve empty in play; ";
    }
    if (Game->PileCount > 16) out << "pile count " << int{Game->PileCount} << "; ";
    for (uint16_t i = 1; i <= 16; ++i) {
      const uint16_t top = Game->Piles[i];
      const std::vector<uint8_t>& cards = PileCards[i];
      if ((i <= Game->PileCount) != (top != NoCard)) out << "pile " << i << " out of order; ";
      if (top > ClosedPile || IsTen(top)) out << "pile " << i << " holds " << top << "; ";
      for (size_t k = 0; k < cards.size(); ++k) {
        const bool follows =
            k == 0 ? IsOne(cards[0]) : !IsTen(cards[k - 1]) && cards[k] == cards[k - 1] + 1;
        if (!follows) out << "pile " << i << " has " << int{cards[k]} << " at " << k << "; ";
      }
      const uint16_t expected = cards.empty()         ? NoCard
                                : IsTen(cards.back()) ? ClosedPile
                                                      : cards.back();
      if (top != expected) out << "pile " << i << " top " << top << ", laid " << expected << "; ";
    }
    return out.str();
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
};

TEST(PropertyTest, WholeRoundsKeepEveryDeckWholeAndEveryPileARun) {
  constexpr uint32_t Seeds[] = {1, 2, 3, 5, 8, 13, 21, 34};
  constexpr int RoundsPerSeed = 500;
  // A round where nobody has laid a card for this many moves is stuck: every
  // card that could go is buried under a reserve top.
  constexpr int StallLimit = 1500;
  long long moves = 0;
  int rounds = 0;
  int stalls = 0;
  int games = 0;

  for (const uint32_t seed : Seeds) {
    TMtRandom rng(seed);
    TMtRandom chooser(seed * 7919u + 1u);
    TTrackingView view;
    TGame game;
    game.Create(view, rng);
    view.Game = &game;
    game.ResetScores();
    game.NewRound();
    int seedRounds = 0;
    int idle = 0;
    while (seedRounds < RoundsPerSeed) {
      const auto mover = static_cast<uint16_t>(chooser.Random(4) + 1);
      view.Mover = mover;
      view.PileDraws = 0;
      view.SlotDraws.clear();
      const int endedBefore = view.RoundsEnded;
      const int scoresBefore = view.ScoresShown;
      game.PendingCpuPlayer = static_cast<uint8_t>(chooser.Random(3) + 2);
      game.CpuMove(mover);
      ++moves;

      ASSERT_EQ(game.PendingCpuPlayer, 0) << "seed " << seed << " move " << moves;
      ASSERT_EQ(view.Faults, "") << "seed " << seed << " move " << moves;
      ASSERT_LE(view.PileDraws, 1) << "seed " << seed << " move " << moves;
      const bool ended = view.RoundsEnded != endedBefore;
      if (ended) {
        ASSERT_EQ(view.RoundEndState, "") << "seed " << seed << " round end " << view.RoundsEnded;
        ++seedRounds;
        idle = 0;
        const bool reached = view.ScoresShown != scoresBefore;
        int32_t best = view.Totals[1];
        for (uint16_t p = 2; p <= 4; ++p) best = std::max(best, view.Totals[p]);
        ASSERT_EQ(reached, best >= 100) << "seed " << seed;
        ASSERT_EQ(game.GameOver, reached ? 1 : 0);
        ASSERT_EQ(game.Running, reached ? 0 : 1);
        if (reached) {
          ++games;
          view.Totals = {};
          game.ResetScores();
          game.NewRound();
        }
      } else {
        for (const auto& [player, slot, card] : view.SlotDraws) {
          ASSERT_EQ(player, mover);
          ASSERT_EQ(card, game.ShownCard(player, slot)) << "slot " << slot;
        }
        if (view.PileDraws == 0 && ++idle > StallLimit) {
          ++stalls;
          ++seedRounds;
          idle = 0;
          view.Totals = {};
          game.ResetScores();
          game.NewRound();
        } else if (view.PileDraws != 0) {
          idle = 0;
        }
      }
      const std::string state = view.CheckTable(/*running=*/true);
      ASSERT_EQ(state, "") << "seed " << seed << " move " << moves << " by " << mover;
    }
    rounds += seedRounds;
  }
  std::printf("property: %lld moves, %d rounds (%d games finished), %d stalled\n", moves, rounds,
              games, stalls);
  EXPECT_LT(stalls, rounds / 2);
  EXPECT_GT(games, 0);
}

}  // namespace
