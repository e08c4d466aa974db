#pragma once

#include <cstdint>
#include <string>

#include "game/game.h"

// The sentences the keys speak about cards, for a screen reader: short, so a
// player racing the computers can listen to them between moves.

// "blue 5", "empty" for no card, "closed" for a closed pile.
std::string CardName(uint16_t card);

// Every started pile's top, grouped by colour with each value once, then how
// many are closed: "Piles: blue 4 and 7, red 2, 1 closed." Piles not yet
// started are left out, as a one starts the next of them wherever it is laid.
std::string PilesSentence(const TGame& game);

// The human's five places as the table shows them, after the card in hand:
// "Stock green 3, reserve yellow 2 of 7, rows blue 5, red 1, green 9."
std::string CardsSentence(const TGame& game);

// What was laid since the piles were `heard`, pile by pile, each pile's new
// top (a ten for a pile closed since): " Laid: red 5, blue 10." with its
// leading space, or nothing. Updates `heard` to the piles now.
std::string LaidSince(uint16_t (&heard)[17], const TGame& game);
