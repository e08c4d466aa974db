/*
 * Fixed pixel geometry for the drawing code, which looks up a place's corner by number and copies
 * a card-sized block there.
 */
#pragma once

#include <cstdint>

struct TPos {
  uint16_t x;
  uint16_t y;
};

// Also the tile step within the card sheet; TCard::Work and DragBackground repeat 45 x 60 as
// literals and must change with it.
constexpr int CardWidth = 45;
constexpr int CardHeight = 60;
constexpr int TableWidth = 612;
constexpr int TableHeight = 413;

// Top-left corners of every place on the table, indexed from 1:
// SlotPos[player][slot] and PilePos[pile].
inline constexpr TPos SlotPos[5][6] = {
    {},
    {{}, {10, 10}, {65, 10}, {120, 10}, {175, 10}, {230, 10}},
    {{}, {340, 10}, {395, 10}, {450, 10}, {505, 10}, {560, 10}},
    {{}, {10, 343}, {65, 343}, {120, 343}, {175, 343}, {230, 343}},
    {{}, {340, 343}, {395, 343}, {450, 343}, {505, 343}, {560, 343}},
};

// Two rows of eight, 70 apart, so pile 9 starts the second row at x 40; entry 0 is padding.
inline constexpr TPos PilePos[17] = {
    {},         {40, 133},  {110, 133}, {180, 133}, {250, 133}, {320, 133},
    {390, 133}, {460, 133}, {530, 133}, {40, 212},  {110, 212}, {180, 212},
    {250, 212}, {320, 212}, {390, 212}, {460, 212}, {530, 212},
};
