/*
 * Puts cards and piles into short English sentences and remembers which cards others laid since
 * the player last heard. Cards are numbers 1 to 40, ten to a colour in the order of Colours. The
 * sentence functions read a TGame and change nothing. TPileNews keeps state: Forget and Heard set
 * the tops to compare with, Shown queues changes against them, and Tell turns the queue into text.
 */
#include "session/speech.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

constexpr const char* Colours[] = {"blue", "red", "green", "yellow"};

// "4", "4 and 7", "2, 4 twice and 7": a value shown by two piles or more
// says how many.
std::string Listed(const std::vector<std::pair<int, int>>& values) {
  static constexpr const char* Times[] = {"", "", " twice", " three times", " four times"};
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += i + 1 == values.size() ? " and " : ", ";
    const auto [value, count] = values[i];
    // Appended piece by piece: GCC 12 at -O2 misjudges a literal plus a
    // string as an overlapping copy (-Wrestrict).
    text += std::to_string(value);
    if (count < 5) {
      text += Times[count];
    } else {
      text += ' ';
      text += std::to_string(count);
      text += " times";
    }
  }
  return text;
}

}  // namespace

std::string CardName(uint16_t card) {
  // Both markers are answered first, as the arithmetic below suits 1 to 40 alone: 25 gives 24 / 10
  // = 2 and 24 % 10 + 1 = 5, "green 5".
  if (card == NoCard) return "empty";
  if (card == ClosedPile) return "closed";
  return std::string(Colours[(card - 1) / 10]) + " " + std::to_string((card - 1) % 10 + 1);
}

std::string PilesSentence(const TGame& game) {
  // Counted by card number, slot 0 unused, so values come out in rising order however the piles
  // lie.
  int top[41] = {};
  int closed = 0;
  for (int pile = 1; pile <= 16; ++pile) {
    const uint16_t card = game.Piles[pile];
    if (card == ClosedPile)
      ++closed;
    else if (card != NoCard)
      ++top[card];
  }
  std::vector<std::string> groups;
  for (int colour = 0; colour < 4; ++colour) {
    std::vector<std::pair<int, int>> values;
    for (int value = 1; value <= 10; ++value)
      if (const int count = top[colour * 10 + value]; count > 0) values.emplace_back(value, count);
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
  // The held card's home slot is read as what lies under it, so the card in hand isn't named
  // twice.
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

std::string Capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

std::string StockSentence(const TGame& game) {
  const uint16_t card = game.ShownCard(1, StockSlot);
  if (card == NoCard || card == ClosedPile) return "Stock " + CardName(card) + ".";
  std::string text = Capitalised(CardName(card));
  // Where the fit key would take it: sixteen ones fill the sixteen piles.
  if (IsOne(card)) {
    if (game.PileCount < 16) text += ", new pile";
  } else if (const uint16_t pile = game.HighestPileFor(card); pile != 0) {
    text += ", pile " + std::to_string(pile);
  }
  return text + ".";
}

void TPileNews::Forget(const uint16_t (&piles)[17]) {
  Listening = false;
  std::copy(std::begin(piles), std::end(piles), Tops);
  Kept.clear();
  Told.clear();
}

void TPileNews::Heard(const uint16_t (&piles)[17]) {
  // Forget lowers Listening, so the flag is raised after it.
  Forget(piles);
  Listening = true;
}

void TPileNews::Shown(uint16_t pile, uint16_t shown, bool own) {
  if (pile < 1 || pile > 16) return;
  const uint16_t was = Tops[pile];
  // Recorded before the filter below, so the player's own lays and unheard changes still set the
  // colour a later closing is named by.
  Tops[pile] = shown;
  // Closing a pile that showed red 9, card 19, queues 18 / 10 * 10 + 10 = 20, red 10. With no
  // earlier top to give a colour, nothing is queued.
  if (own || !Listening || shown == was || shown == NoCard) return;
  // A closed pile keeps no card: the ten of the colour it showed.
  if (shown != ClosedPile)
    Kept.push_back(shown);
  else if (was != NoCard && was != ClosedPile)
    Kept.push_back(static_cast<uint16_t>((was - 1) / 10 * 10 + 10));
}

std::string TPileNews::Tell(uint32_t tick, bool clocked, bool fresh) {
  // In the order laid, a colour named once for a run of it.
  const auto named = [](const std::vector<uint16_t>& cards) {
    std::string text;
    int colour = -1;
    for (const uint16_t card : cards) {
      const int c = (card - 1) / 10;
      if (!text.empty()) text += ", ";
      text += c == colour ? std::to_string((card - 1) % 10 + 1) : CardName(card);
      colour = c;
    }
    return text;
  };
  std::vector<uint16_t> again;
  // Unsigned subtraction keeps the gap right when the counter wraps: tick 0 after 4294967295 is 1.
  if (clocked && tick - ToldAt < 2) again = Told;
  std::vector<uint16_t> news;
  // The swap empties Kept, so a card is news once; without fresh it waits there for a later call.
  if (fresh) news.swap(Kept);
  std::string text;
  if (!again.empty()) text += " Again, laid: " + named(again) + ".";
  if (!news.empty()) text += " Laid: " + named(news) + ".";
  // Repeated cards stay in Told ahead of the new ones, so quick calls in a row go on repeating
  // them until one comes two ticks later or unclocked.
  Told = again;
  Told.insert(Told.end(), news.begin(), news.end());
  ToldAt = tick;
  return text;
}
