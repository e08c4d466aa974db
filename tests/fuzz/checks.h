#pragma once

// What must hold between any two events, however wild the input: every card
// in exactly one place, piles that are runs of one colour, a held card that
// really is in hand, a menu and timer that match the round, and a table whose
// pixels are exactly what a fresh repaint of the game would give. Shared by
// the model fuzzer and the input monkey.

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <string>

#include "display/layout.h"
#include "display/table_display.h"
#include "game/game.h"
#include "session/session.h"

namespace checks {

// Faults are rare; text is only built for them.
class TFaults {
 public:
  void Add(const std::string& what) {
    if (!Text.empty()) Text += "; ";
    Text += what;
  }
  bool Empty() const { return Text.empty(); }
  std::string Text;
};

inline std::string Num(int n) { return std::to_string(n); }

// Which of a player's 40 cards have left its places: the cards it has laid
// on the piles this round, if nothing was lost or duplicated.
using TGone = std::array<std::bitset<41>, 5>;

// The game alone. Needs nothing but the model, so it also holds during a
// modal dialog. gone receives each player's cards that are no longer in its
// places.
inline void CheckModel(const TGame& g, TFaults& f, TGone* gone = nullptr) {
  if (g.PileCount > 16) f.Add("pile count " + Num(g.PileCount));
  int openTops[5][11] = {};  // [colour][value]
  int closed = 0;
  for (int i = 1; i <= 16; ++i) {
    const uint16_t top = g.Piles[i];
    if ((i <= g.PileCount) != (top != NoCard))
      f.Add("pile " + Num(i) + " holds " + Num(top) + " with " + Num(g.PileCount) + " started");
    if (top == ClosedPile) {
      ++closed;
    } else if (top > 40 || IsTen(top)) {
      f.Add("pile " + Num(i) + " holds " + Num(top));
    } else if (top != NoCard) {
      ++openTops[(top - 1) / 10 + 1][(top - 1) % 10 + 1];
    }
  }
  if (g.PendingCpuPlayer != 0 && (g.PendingCpuPlayer < 2 || g.PendingCpuPlayer > 4))
    f.Add("pending computer player " + Num(g.PendingCpuPlayer));
  if (g.CpuSlowness < 1 || g.CpuSlowness > 10) f.Add("slowness " + Num(g.CpuSlowness));

  if (g.Dragging) {
    // Stop Game and every round's end send a held card home first, so a card
    // in hand means a round in play.
    if (!g.Running) f.Add("a card held with no round running");
    if (g.DragSource < StockSlot || g.DragSource > Row3Slot) {
      f.Add("a card held from slot " + Num(g.DragSource));
    } else if (g.DragCard == NoCard || g.DragCard != g.OfferedCard(1, g.DragSource)) {
      // The model keeps the held card in its place until the drop, so the
      // place must still offer exactly that card.
      f.Add("holding " + Num(g.DragCard) + " from slot " + Num(g.DragSource) + ", which offers " +
            Num(g.OfferedCard(1, g.DragSource)));
    }
  }

  // Before the first deal every place is empty and nothing is in play.
  bool dealt = false;
  for (int p = 1; p <= 4; ++p) dealt = dealt || g.Players[p].Row[1] != NoCard;
  if (!dealt) {
    if (g.Running) f.Add("a round runs with nothing dealt");
    return;
  }

  // laid[colour][value]: how many of that card all players have laid.
  int laid[5][12] = {};
  for (int p = 1; p <= 4; ++p) {
    const TPlayer& pl = g.Players[p];
    const std::string who = "player " + Num(p);
    if (pl.StockCount > 27 || pl.ReserveCount > 10) {
      f.Add(who + " counts stock " + Num(pl.StockCount) + ", reserve " + Num(pl.ReserveCount));
      continue;
    }
    if (pl.StockCount >= 1 && (pl.StockPos < 1 || pl.StockPos > pl.StockCount))
      f.Add(who + " stock position " + Num(pl.StockPos) + " of " + Num(pl.StockCount));
    if (g.Running && pl.ReserveCount < 1) f.Add(who + " has an empty reserve in play");

    std::array<int, 41> count{};
    auto place = [&](int card, const char* where) {
      if (card < 1 || card > 40) {
        f.Add(who + " has card " + Num(card) + " in its " + where);
      } else {
        ++count[static_cast<size_t>(card)];
      }
    };
    for (int i = 1; i <= pl.StockCount; ++i) place(pl.Stock[i], "stock");
    for (int i = 1; i <= pl.ReserveCount; ++i) place(pl.Reserve[i], "reserve");
    for (int i = 1; i <= 3; ++i) place(pl.Row[i], "row");

    std::bitset<41> left;
    for (int card = 1; card <= 40; ++card) {
      const int n = count[static_cast<size_t>(card)];
      if (n > 1) f.Add(who + " holds card " + Num(card) + " " + Num(n) + " times");
      if (n == 0) {
        left.set(static_cast<size_t>(card));
        ++laid[(card - 1) / 10 + 1][(card - 1) % 10 + 1];
      }
    }
    if (static_cast<int>(left.count()) != pl.CardsPlayed)
      f.Add(who + " lacks " + Num(static_cast<int>(left.count())) + " cards but counts " +
            Num(pl.CardsPlayed) + " played");
    if (gone) (*gone)[static_cast<size_t>(p)] = left;
  }

  // Every pile is one colour's run up from its one, so for each colour the
  // cards laid must stack: as many piles reach value v as there are v's laid.
  // Piles reaching v but not v + 1 are the open piles with top v; those that
  // reached the ten are the closed ones, whose colour the table forgets.
  int tensLaid = 0;
  for (int c = 1; c <= 4; ++c) {
    for (int v = 1; v <= 9; ++v) {
      const int endingHere = laid[c][v] - laid[c][v + 1];
      if (endingHere != openTops[c][v])
        f.Add("card " + Num((c - 1) * 10 + v) + ": " + Num(laid[c][v]) + " laid, " +
              Num(laid[c][v + 1]) + " successors laid, " + Num(openTops[c][v]) +
              " piles topped by it");
    }
    tensLaid += laid[c][10];
  }
  if (tensLaid != closed) f.Add(Num(tensLaid) + " tens laid, " + Num(closed) + " piles closed");
}

// Within one deal, a card that has left a player's places never returns.
inline void CheckNothingReturns(const TGone& before, const TGone& after, TFaults& f) {
  for (size_t p = 1; p <= 4; ++p) {
    const std::bitset<41> back = before[p] & ~after[p];
    for (size_t card = 1; card <= 40; ++card)
      if (back.test(card))
        f.Add("card " + Num(static_cast<int>(card)) + " came back to player " +
              Num(static_cast<int>(p)));
  }
}

// The menu and the clock follow the round: idle items with no round running,
// playing items and a running clock while one runs; exactly the chosen level
// ticked. Holds between top-level events, not inside a round-end dialog.
inline void CheckSession(const TSession& s, TFaults& f) {
  const bool running = s.Game.Running != 0;
  const bool newGame = s.Enabled(TMenuId::NewGame);
  const bool stop = s.Enabled(TMenuId::StopGame);
  const bool level = s.Enabled(TMenuId::CPULevel);
  const bool help = s.Enabled(TMenuId::HelpMenu);
  if (newGame == running || stop != running || level == running || help == running)
    f.Add(std::string("menu New ") + (newGame ? "on" : "off") + ", Stop " + (stop ? "on" : "off") +
          ", Level " + (level ? "on" : "off") + ", Help " + (help ? "on" : "off") + " while " +
          (running ? "playing" : "idle"));
  int ticked = 0;
  for (int n = 1; n <= 10; ++n)
    if (s.Checked(LevelItem(n))) ticked = ticked ? -1 : n;
  if (ticked != 11 - s.Game.CpuSlowness)
    f.Add("level " + Num(ticked) + " ticked, slowness " + Num(s.Game.CpuSlowness));
  if (s.ClockRunning() != running)
    f.Add(std::string("clock ") + (running ? "stopped in play" : "running while idle"));
}

// The pixels: a second display over a bitmap of its own repaints the game's
// state from scratch, without touching the window, and the window's table
// must match it to the pixel. While a card is held the repaint puts it under
// the pointer too, and the picture saved under it must match where it lies on
// the table.
class TPictureCheck {
 public:
  explicit TPictureCheck(const TPictures& pictures) : Fresh(FreshTable, pictures) {}

  void Check(const TSession& w, TFaults& f) {
    const TGame& g = w.Game;
    if (w.Display.HeldShown() != (g.Dragging != 0))
      f.Add(std::string("held card ") + (w.Display.HeldShown() ? "shown" : "not shown") +
            (g.Dragging ? " while dragging" : " with no drag"));
    // Most events leave the picture's inputs as they were; repainting is the
    // whole cost of this check, so repaint only when they have changed.
    const TKey key = Key(g);
    if (key != Last) Fresh.Redraw(g);
    Last = key;
    Compare(w.TableSurface, FreshTable, 0, 0, TableWidth, TableHeight, "table", f);
    if (g.Dragging && w.Display.HeldShown()) {
      // Only the part of the card that lies on the table was saved; the rest
      // of DragBackground is whatever an earlier save left there.
      const int w0 = std::max(0, std::min(CardWidth, TableWidth - g.DragX));
      const int h0 = std::max(0, std::min(CardHeight, TableHeight - g.DragY));
      Compare(w.Display.DragBackground, Fresh.DragBackground, 0, 0, w0, h0,
              "background under the held card", f);
    }
  }

  TBitmap FreshTable{TableWidth, TableHeight};

 private:
  // Everything a repaint reads from the game.
  using TKey = std::array<uint16_t, 7 + 16 + 20>;
  static TKey Key(const TGame& g) {
    TKey k{};
    size_t i = 0;
    k[i++] = g.Running;
    k[i++] = g.Dragging;
    if (g.Dragging) {
      k[i++] = g.DragSource;
      k[i++] = g.DragCard;
      k[i++] = g.DragX;
      k[i++] = g.DragY;
      k[i++] = g.ShownUnderHeldCard();
    } else {
      i += 5;
    }
    for (int p = 1; p <= 16; ++p) k[i++] = g.Piles[p];
    for (uint16_t p = 1; p <= 4; ++p)
      for (uint16_t s = StockSlot; s <= Row3Slot; ++s) k[i++] = g.ShownCard(p, s);
    return k;
  }

  static void Compare(const TBitmap& got, const TBitmap& want, int x0, int y0, int w, int h,
                      const char* what, TFaults& f) {
    int left = x0 + w, top = y0 + h, right = -1, bottom = -1, n = 0;
    for (int y = y0; y < y0 + h; ++y) {
      const uint32_t* a = got.Row(y) + x0;
      const uint32_t* b = want.Row(y) + x0;
      if (std::memcmp(a, b, static_cast<size_t>(w) * sizeof(uint32_t)) == 0) continue;
      for (int x = 0; x < w; ++x) {
        if (a[x] == b[x]) continue;
        ++n;
        left = std::min(left, x0 + x);
        right = std::max(right, x0 + x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (n)
      f.Add(std::string(what) + ": " + Num(n) + " stale pixels in x " + Num(left) + ".." +
            Num(right) + ", y " + Num(top) + ".." + Num(bottom));
  }

  TTableDisplay Fresh;
  TKey Last{0xffff};
};

}  // namespace checks
