#include "session/speech.h"

#include <vector>

namespace {

constexpr const char* Colours[] = {"blue", "red", "green", "yellow"};

// "4", "4 and 7", "2, 4 and 7".
std::string Listed(const std::vector<int>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += i + 1 == values.size() ? " and " : ", ";
    text += std::to_string(values[i]);
  }
  return text;
}

}  // namespace

std::string CardName(uint16_t card) {
  if (card == NoCard) return "empty";
  if (card == ClosedPile) return "closed";
  return std::string(Colours[(card - 1) / 10]) + " " + std::to_string((card - 1) % 10 + 1);
}

std::string PilesSentence(const TGame& game) {
  bool top[41] = {};
  int closed = 0;
  for (int pile = 1; pile <= 16; ++pile) {
    const uint16_t card = game.Piles[pile];
    if (card == ClosedPile)
      ++closed;
    else if (card != NoCard)
      top[card] = true;
  }
  std::vector<std::string> groups;
  for (int colour = 0; colour < 4; ++colour) {
    std::vector<int> values;
    for (int value = 1; value <= 10; ++value)
      if (top[colour * 10 + value]) values.push_back(value);
    if (!values.empty()) groups.push_back(std::string(Colours[colour]) + " " + Listed(values));
  }
  if (closed > 0) groups.push_back(std::to_string(closed) + " closed");
  std::string text = "Piles:";
  if (groups.empty()) return text + " none.";
  for (size_t i = 0; i < groups.size(); ++i) text += (i == 0 ? " " : ", ") + groups[i];
  return text + ".";
}

std::string CardsSentence(const TGame& game) {
  const TPlayer& human = game.Players[1];
  const auto shown = [&](uint16_t slot) {
    return CardName(game.Dragging && game.DragSource == slot ? game.ShownUnderHeldCard()
                                                             : game.ShownCard(1, slot));
  };
  std::string text;
  if (game.Dragging) text = "Holding " + CardName(game.DragCard) + ". ";
  text += "Stock " + shown(StockSlot) + ", reserve " + shown(ReserveSlot) + " of " +
          std::to_string(human.ReserveCount) + ", rows " + shown(Row1Slot) + ", " +
          shown(Row2Slot) + ", " + shown(Row3Slot) + ".";
  return text;
}

std::string LaidSince(uint16_t (&heard)[17], const TGame& game) {
  std::string text;
  for (int pile = 1; pile <= 16; ++pile) {
    const uint16_t was = heard[pile], now = game.Piles[pile];
    if (now == was) continue;
    heard[pile] = now;
    // A closed pile keeps no card: the ten of the colour it had, when heard.
    const uint16_t laid = now != ClosedPile ? now
                          : was != NoCard   ? static_cast<uint16_t>((was - 1) / 10 * 10 + 10)
                                            : now;
    text += (text.empty() ? " Laid: " : ", ") + CardName(laid);
  }
  return text.empty() ? text : text + ".";
}
