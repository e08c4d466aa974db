#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/game.h"

// The sentences the keys speak about cards, for a screen reader: short, so a
// player racing the computers can listen to them between moves. The ones
// heard most (a turn of the stock, the fit key's answer, a lay) say the
// least that carries their meaning; C and P give the long forms.

// "blue 5", "empty" for no card, "closed" for a closed pile.
std::string CardName(uint16_t card);
// The text with its first letter in capitals.
std::string Capitalised(std::string text);

// Every started pile's top, grouped by colour, a value shown twice or more
// with how many times, then how many are closed: "Piles: blue 4 twice and 7,
// red 2, 1 closed." Piles not yet started are left out, as a one starts the
// next of them wherever it is laid.
std::string PilesSentence(const TGame& game);

// The human's five places as the table shows them, after the card in hand:
// "Stock green 3, reserve yellow 2 of 7, rows blue 5, red 1, green 9."
std::string CardsSentence(const TGame& game);

// The stock's face-up card after a turn, then where it would go, as the fit
// key would take it: "Green 3, pile 2." onto pile 2, "Green 1, new pile.",
// "Green 3." where it fits nowhere, "Stock empty." for a used-up stock.
std::string StockSentence(const TGame& game);

// The cards the other players laid on the piles, one by one as the piles
// change, told to a player who heard the piles (the P key) and wants to
// keep their picture of them whole: every card in the order laid, never the
// player's own.
class TPileNews {
 public:
  // Nothing to tell and nobody listening: a new round, or a new table.
  void Forget(const uint16_t (&piles)[17]);
  // The player heard every pile's top: each card laid from now on is news.
  void Heard(const uint16_t (&piles)[17]);
  // Pile `pile` came to show `shown` (ClosedPile when a ten closed it),
  // through the player's own drop where `own`.
  void Shown(uint16_t pile, uint16_t shown, bool own);
  // The news for an announcement made at clock tick `tick`, with its leading
  // space, or nothing. With `fresh`, every card laid since the last telling,
  // in the order laid, a colour's run named once: " Laid: yellow 1, green 4,
  // 5." Before them, where fewer than two ticks (a quarter to half a second)
  // have passed since the last telling on a running clock, the cards told
  // then, as the key may have come before a screen reader reached that
  // announcement, which the next one then replaces: " Again, laid: red 2."
  // A player who heard them the first time knows to let them pass.
  std::string Tell(uint32_t tick, bool clocked, bool fresh);

 private:
  bool Listening = false;
  uint16_t Tops[17] = {};      // what each pile shows, to name the ten that closed one
  std::vector<uint16_t> Kept;  // laid since the last telling
  std::vector<uint16_t> Told;  // in the last telling
  uint32_t ToldAt = 0;
};

// Raises a flag for its lifetime.
class TRaised {
 public:
  explicit TRaised(bool& flag) : Flag(flag) { Flag = true; }
  ~TRaised() { Flag = false; }
  TRaised(const TRaised&) = delete;
  TRaised& operator=(const TRaised&) = delete;

 private:
  bool& Flag;
};
