// The blind player decides from the sentences alone: it keeps what it last
// heard about its five cards and the piles' tops, and never looks at the
// game. The session is read only to run the clock and to know that the
// Results dialog has closed the round.
#include "blind_player.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "session/front_end.h"
#include "session/session.h"

namespace {

class TEar : public TFrontEnd {
 public:
  void MenuItemChanged(TMenuId, bool, bool) override {}
  void StartClock(int) override {}
  void StopClock() override {}
  TRect MainFrame() override { return {0, 0, 620, 466}; }
  TSize DialogFrame(TDialog) override { return {200, 100}; }
  TClosed ShowAbout(TPoint) override { return TClosed::Yes; }
  TClosed ShowResults(const TResultsText& text, TPoint) override {
    Winner = std::stoi(text.Winner);
    return TClosed::Yes;
  }
  TClosed ShowScore(const TScoreText&, TPoint) override { return TClosed::Yes; }
  TClosed AskContinue(const std::string&) override { return TClosed::No; }
  void Quit() override {}
  void Announce(const std::string& text) override { Said.push_back(text); }

  int Winner = 0;
  std::vector<std::string> Said;
};

// Cards as the player thinks of them: colour 0..3 times ten plus the value;
// 0 for none.
int Card(const std::string& colour, const std::string& value) {
  static const char* const Colours[] = {"blue", "red", "green", "yellow"};
  for (int c = 0; c < 4; ++c)
    if (colour == Colours[c]) return c * 10 + std::stoi(value);
  return 0;
}

int CardIn(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::regex Named("(blue|red|green|yellow) (\\d+)");
  std::smatch m;
  return std::regex_search(text, m, Named) ? Card(m[1], m[2]) : 0;
}

const char* KeyName(TKey key) {
  static const char* const Names[] = {"Left",  "Right",  "Up", "Down", "Enter",
                                      "Space", "Escape", "1",  "2",    "3",
                                      "4",     "5",      "F",  "P",    "C"};
  return Names[static_cast<int>(key)];
}

constexpr int StockPlace = 0, ReservePlace = 1;  // then the rows, 2 to 4
constexpr int64_t RoundLimitMs = 30 * 60 * 1000;

class TBlindPlayer {
 public:
  TBlindPlayer(uint32_t seed, int level, TBlindPace pace, std::FILE* trace)
      : S(Ear, seed), Pace(pace), Trace(trace) {
    S.LevelClick(static_cast<uint16_t>(level));
    S.NewGameClick();
  }

  TBlindRound Play() {
    while (!Over()) Turn();
    Result.Winner = Ear.Winner;
    Result.Ms = Now;
    return Result;
  }

 private:
  bool Over() const { return Ear.Winner != 0 || Now > RoundLimitMs; }

  // Advances the modelled time, the clock ticking on the way.
  void Spend(int64_t ms) {
    Now += ms;
    while (NextTick <= Now && !Over()) {
      S.CPUMoveTimerTimer();
      NextTick += TSession::ClockInterval;
    }
  }

  // One key, and the sentences it brought, listened to in full.
  std::string Press(TKey key) {
    Spend(Pace.KeyMs);
    if (Over()) return "";
    const size_t before = Ear.Said.size();
    S.TableKey(key);
    ++Result.Keys;
    Result.Turns += key == TKey::Space;
    std::string heard;
    for (size_t i = before; i < Ear.Said.size(); ++i) heard += Ear.Said[i];
    if (Trace)
      std::fprintf(Trace, "%7.1f s  %-7s %s\n", static_cast<double>(Now) / 1000, KeyName(key),
                   heard.c_str());
    // Each announcement is listened to for ListenMs, and as long again for
    // each further sentence it holds ("Stock: red 4. Laid: blue 2.") unless
    // the pace says otherwise.
    int64_t sentences = 0;
    for (size_t i = before; i < Ear.Said.size(); ++i) {
      ++sentences;
      if (!Pace.EachSentence) continue;
      for (size_t at = Ear.Said[i].find(". "); at != std::string::npos;
           at = Ear.Said[i].find(". ", at + 1))
        ++sentences;
    }
    Result.Sentences += static_cast<int>(sentences);
    Spend(sentences * Pace.ListenMs);
    return heard;
  }

  void HearCards() {
    static const std::regex Sentence(
        "Stock (\\w+(?: \\d+)?), reserve (\\w+(?: \\d+)?) of \\d+, rows (\\w+(?: \\d+)?), "
        "(\\w+(?: \\d+)?), (\\w+(?: \\d+)?)\\.");
    const std::string heard = Press(TKey::Cards);
    std::smatch m;
    if (!std::regex_search(heard, m, Sentence)) return;
    for (int place = 0; place < 5; ++place) Mine[place] = CardIn(m[place + 1]);
  }

  void HearPiles() {
    const std::string heard = Press(TKey::Piles);
    if (heard.rfind("Piles:", 0) != 0) return;
    Tops.clear();
    static const std::regex Word(
        "(blue|red|green|yellow|\\d+ closed|twice|three times|four times|\\d+)");
    int colour = -1, last = 0;
    for (std::sregex_iterator i(heard.begin(), heard.end(), Word), end; i != end; ++i) {
      const std::string w = (*i)[1];
      if (w.find("closed") != std::string::npos) continue;
      // A value some piles show alike: as many times as said.
      const int more = w == "twice" ? 1 : w == "three times" ? 2 : w == "four times" ? 3 : 0;
      for (int n = 0; n < more && last != 0; ++n) Tops.insert(last);
      if (more > 0) continue;
      if (std::isdigit(static_cast<unsigned char>(w[0]))) {
        last = colour >= 0 ? colour * 10 + std::stoi(w) : 0;
        if (last != 0) Tops.insert(last);
      } else {
        colour = Card(w, "0") / 10;
      }
    }
    PilesKnown = true;
  }

  // What the computers laid since it last heard the piles, after a turn of
  // the stock, in the order laid ("green 4, 5, yellow 2": a colour's run
  // names it once): each card covers the one before it, a ten closes its pile.
  void HearLaid(const std::string& heard) {
    const size_t at = heard.find(" Laid: ");
    if (at == std::string::npos) return;
    static const std::regex Word("(blue|red|green|yellow|\\d+)");
    const std::string laid = heard.substr(at);
    std::string colour;
    for (std::sregex_iterator i(laid.begin(), laid.end(), Word), end; i != end; ++i) {
      const std::string w = (*i)[1];
      if (!std::isdigit(static_cast<unsigned char>(w[0]))) {
        colour = w;
        continue;
      }
      const int card = Card(colour, w);
      if (card == 0) continue;
      Cover(card);
    }
  }

  // What came up where its card left, as Enter tells it: "Stock green 2.",
  // "Reserve red 4.", "Row 1 yellow 2, reserve red 4."
  void HearUncovered(const std::string& heard) {
    static const std::regex Place("(Stock|Reserve|reserve|Row (\\d)) (\\w+(?: \\d+)?)");
    for (std::sregex_iterator i(heard.begin(), heard.end(), Place), end; i != end; ++i) {
      const std::string place = (*i)[1];
      const int at = place[0] == 'S'                      ? StockPlace
                     : place[0] == 'R' && place[1] == 'o' ? 1 + std::stoi((*i)[2])
                                                          : ReservePlace;
      Mine[at] = CardIn((*i)[3]);
    }
  }

  // A card laid covers one pile's top below it (or starts a pile); a ten
  // closes its pile.
  void Cover(int card) {
    if (const auto below = Tops.find(card - 1); below != Tops.end()) Tops.erase(below);
    if (card % 10 != 0) Tops.insert(card);
  }

  bool Fits(int card) const { return card != 0 && (card % 10 == 1 || Tops.count(card - 1) != 0); }

  // The reserve and the rows first, as only they bring the reserve down.
  int Choice() const {
    for (int place : {ReservePlace, 2, 3, 4, StockPlace})
      if (Fits(Mine[place])) return place;
    return -1;
  }

  // A digit: the cursor to one of its places, hearing that place's card.
  void Visit(int place) {
    Mine[place] = CardIn(Press(static_cast<TKey>(static_cast<int>(TKey::Place1) + place)));
    Cursor = place;
  }

  void Lay(int place) {
    if (Cursor != place) Visit(place);
    const std::string fit = Press(TKey::Fit);
    if (Over()) return;
    static const std::regex To("^(\\w+) (\\d+) to pile \\d+");
    std::smatch m;
    if (!std::regex_search(fit, m, To)) {
      PilesKnown = false;  // the piles changed since it last heard them
      return;
    }
    Cursor = -1;  // on the pile
    std::string colour = m[1];
    colour[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(colour[0])));
    const int card = Card(colour, m[2]);
    const std::string laid = Press(TKey::Enter);
    if (laid.rfind("On pile ", 0) != 0) {
      if (!Over()) ++Result.Bounces;
      CardsKnown = false;
      return;
    }
    ++Result.Cards;
    // Its own card is now a top, and the one it covered is gone.
    Cover(card);
    if (Over()) return;
    // Enter tells what came up: a row takes the reserve's top, the reserve
    // or the stock shows its next card.
    HearUncovered(laid);
  }

  void Turn() {
    if (!CardsKnown) {
      HearCards();
      CardsKnown = true;
    }
    // Once heard, the turns of the stock tell every card the computers lay.
    if (!PilesKnown) HearPiles();
    if (Over()) return;
    const int place = Choice();
    if (place >= 0) return Lay(place);
    // Nothing fits: turn the stock, hearing its new card and what was laid.
    const std::string stock = Press(TKey::Space);
    Mine[StockPlace] = CardIn(stock.substr(0, stock.find(" Laid: ")));
    HearLaid(stock);
    // A used-up stock leaves only waiting for the computers.
    if (Mine[StockPlace] == 0) Spend(1000);
  }

  TEar Ear;
  TSession S;
  TBlindPace Pace;
  std::FILE* Trace;
  int64_t Now = 0;
  int64_t NextTick = TSession::ClockInterval;
  TBlindRound Result;
  int Mine[5] = {};
  bool CardsKnown = false;
  int Cursor = -1;          // the place it last sent the cursor to; -1 a pile
  std::multiset<int> Tops;  // a value once for each pile that shows it
  bool PilesKnown = false;
};

}  // namespace

TBlindRound PlayBlindRound(uint32_t seed, int level, TBlindPace pace, std::FILE* trace) {
  // The session holds a whole table bitmap: keep it off the stack.
  const auto player = std::make_unique<TBlindPlayer>(seed, level, pace, trace);
  return player->Play();
}
