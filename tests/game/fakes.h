#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/player.h"
#include "game/random.h"

// A random source that hands out queued numbers, so a test knows every draw.
// Running dry or handing out a number out of range is a test failure: both
// mean the code drew more, or differently, than the rules allow.
class TScriptedRandom : public TRandom {
 public:
  uint32_t Random(uint32_t n) override {
    Ranges.push_back(n);
    if (Queue.empty()) {
      ADD_FAILURE() << "random source ran dry at draw " << Ranges.size() << " (n = " << n << ")";
      return 0;
    }
    const uint32_t value = Queue.front();
    Queue.pop_front();
    if (value >= n) {
      ADD_FAILURE() << "scripted " << value << " is out of range for Random(" << n << ")";
      return 0;
    }
    return value;
  }

  void Push(std::initializer_list<uint32_t> values) { Queue.insert(Queue.end(), values); }
  void PushRepeated(uint32_t value, size_t count) { Queue.insert(Queue.end(), count, value); }
  // Draws that put card k on the place numbered k - 1: Stock[1..27] = 1..27,
  // Reserve[1..10] = 28..37, Row = 38, 39, 40.
  void PushIdentityDeal() {
    for (uint32_t r = 0; r < 40; ++r) Queue.push_back(r);
  }
  size_t Draws() const { return Ranges.size(); }

  std::deque<uint32_t> Queue;
  std::vector<uint32_t> Ranges;  // the n of every draw, in order
};

// Records every call into one log so a test can assert their order.
class TRecordingView : public TGameView {
 public:
  void Redraw() override { Record("Redraw running=" + std::to_string(Game ? Game->Running : -1)); }
  void DrawSlot(uint16_t player, uint16_t slot, uint16_t card) override {
    Record("DrawSlot " + std::to_string(player) + " " + std::to_string(slot) + " " +
           std::to_string(card));
  }
  void DrawPile(uint16_t pile, uint16_t card) override {
    Record("DrawPile " + std::to_string(pile) + " " + std::to_string(card));
  }
  // Shows the results, then the score or the question, and answers at once
  // unless told to wait (AnswerLater): then the test calls Continue itself.
  void RoundOver(uint16_t winner) override {
    Record("ShowResults " + std::to_string(winner));
    if (AnswerLater) return;
    if (Game->GameOver) {
      Record("ShowScore");
      return Game->Continue(false);
    }
    Record("AskContinue");
    if (Answers.empty()) {
      ADD_FAILURE() << "unexpected question";
      return Game->Continue(false);
    }
    const bool answer = Answers.front();
    Answers.pop_front();
    Game->Continue(answer);
  }
  void SetMenuEnabled(TMenuItem item, bool enabled) override {
    static const char* const Names[] = {"CPULevel", "HelpMenu", "NewGame", "StopGame"};
    Record(std::string("Menu ") + Names[static_cast<int>(item)] + (enabled ? " on" : " off"));
  }

  std::vector<std::string> Log;
  std::deque<bool> Answers;
  bool AnswerLater = false;
  // Called after each call is logged, to look at the game at that moment.
  std::function<void(const std::string&)> OnCall;
  TGame* Game = nullptr;

 private:
  void Record(std::string entry) {
    Log.push_back(entry);
    if (OnCall) OnCall(entry);
  }
};

// Put a chosen hand in a player's places, bypassing the deal.
inline void Lay(TPlayer& player, const std::vector<uint8_t>& stock, uint8_t stockPos,
                const std::vector<uint8_t>& reserve, std::array<uint8_t, 3> row) {
  for (size_t i = 0; i < stock.size(); ++i) player.Stock[i + 1] = stock[i];
  player.StockCount = static_cast<uint8_t>(stock.size());
  player.StockPos = stockPos;
  for (size_t i = 0; i < reserve.size(); ++i) player.Reserve[i + 1] = reserve[i];
  player.ReserveCount = static_cast<uint8_t>(reserve.size());
  for (size_t i = 0; i < 3; ++i) player.Row[i + 1] = row[i];
}

inline void SetPiles(TGame& game, const std::vector<uint16_t>& tops) {
  for (uint16_t i = 1; i <= 16; ++i) game.Piles[i] = i <= tops.size() ? tops[i - 1] : NoCard;
  game.PileCount = static_cast<uint8_t>(tops.size());
}

// A created game in a running round, with nothing dealt: tests lay the hands
// they need. Every scripted draw must be used by the end of the test.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Game.Create(View, Rng);
    View.Game = &Game;
    Game.Running = 1;
  }
  void TearDown() override {
    EXPECT_TRUE(Rng.Queue.empty()) << Rng.Queue.size() << " scripted draws left unused";
  }

  TRecordingView View;
  TScriptedRandom Rng;
  TGame Game;
};
