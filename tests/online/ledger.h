#pragma once

// Every card exactly once, for the tests and the fuzz targets: for each card
// index, the copies in the four players' live places and the copies the
// piles stand for (a pile topped by value v holds its colour's 1..v, a closed
// one all ten) make four; no player holds one card in two places; each
// player's live cards and the cards it played make forty. Checked after
// every message, so a pile's colour is seen before the ten that closes it
// turns it face down.
#include <string>

#include "game/game.h"

class TCardLedger {
 public:
  // An empty string, or what is wrong.
  std::string Check(const TGame& game) {
    int copies[41] = {};
    int onPiles = 0;
    for (uint16_t pile = 1; pile <= 16; ++pile) {
      const uint16_t top = game.Piles[pile];
      int value = 0;
      if (top == 0) {
        Colour[pile] = -1;
      } else if (top == ClosedPile) {
        if (Colour[pile] == -1) return "pile " + std::to_string(pile) + " closed unseen";
        value = 10;
      } else if (top < ClosedPile && !IsTen(top)) {
        Colour[pile] = (top - 1) / 10;
        value = (top - 1) % 10 + 1;
      } else {
        return "pile " + std::to_string(pile) + " holds " + std::to_string(top);
      }
      for (int v = 1; v <= value; ++v) ++copies[Colour[pile] * 10 + v];
      onPiles += value;
    }
    int played = 0;
    for (uint16_t p = 1; p <= 4; ++p) {
      const TPlayer& pl = game.Players[p];
      bool mine[41] = {};
      int count = 0;
      std::string error;
      auto hold = [&](uint8_t card) {
        if (card < 1 || card > 40) {
          error = "player " + std::to_string(p) + " holds " + std::to_string(card);
        } else if (mine[card]) {
          error = "player " + std::to_string(p) + " holds " + std::to_string(card) + " twice";
        } else {
          mine[card] = true;
          ++copies[card];
          ++count;
        }
      };
      if (pl.StockCount > 27 || pl.ReserveCount > 10) return "a count out of range";
      for (int i = 1; i <= pl.StockCount; ++i) hold(pl.Stock[i]);
      for (int i = 1; i <= pl.ReserveCount; ++i) hold(pl.Reserve[i]);
      for (int i = 1; i <= 3; ++i) hold(pl.Row[i]);
      if (!error.empty()) return error;
      if (count + pl.CardsPlayed != 40)
        return "player " + std::to_string(p) + ": live and played cards are not forty";
      played += pl.CardsPlayed;
    }
    if (onPiles != played) return "cards on the piles and cards played differ";
    for (int card = 1; card <= 40; ++card)
      if (copies[card] != 4) return "card " + std::to_string(card) + " is not four times there";
    return {};
  }

 private:
  int Colour[17] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
