// Play from the keyboard. A cursor stands on one of the human's five places
// or one of the sixteen piles; the keys press, move and release the left
// button at its centre and press the right one, through the very steps the
// mouse takes, so a carried card is picked up, drawn, dropped, sent back and
// waited for by the computer players exactly as a dragged one is.
#include <algorithm>
#include <string>

#include "display/layout.h"
#include "session/session.h"
#include "session/speech.h"

namespace {

constexpr int RowWidth[3] = {5, 8, 8};

std::string PlaceName(uint16_t slot) {
  static constexpr const char* Names[] = {"", "stock", "reserve", "row 1", "row 2", "row 3"};
  return Names[slot];
}

// What the place a card was laid from shows now: the stock's card under it
// ("closed" where its back shows), or the reserve's next, which a row takes
// first.
std::string Uncovered(const TGame& game, uint16_t source) {
  const auto shown = [&](uint16_t slot) {
    return PlaceName(slot) + " " + CardName(game.ShownCard(1, slot));
  };
  // Appended piece by piece, as GCC 12 at -O2 misjudges a literal plus a
  // string (-Wrestrict).
  std::string text(1, ' ');
  text += Capitalised(shown(source));
  if (source >= Row1Slot) {
    text += ", ";
    text += shown(ReserveSlot);
  }
  text += '.';
  return text;
}

}  // namespace

TPos TSession::CursorPlace() const {
  if (CursorRow == 0) return SlotPos[1][CursorCol + 1];
  return PilePos[(CursorRow - 1) * 8 + CursorCol + 1];
}

TRect TSession::CursorFrame() const {
  const TPos p = CursorPlace();
  return {p.x - CursorRing, p.y - CursorRing, CardWidth + 2 * CursorRing,
          CardHeight + 2 * CursorRing};
}

void TSession::SyncCursor() {
  const bool shown = CursorShown();
  const TRect frame = CursorFrame();
  if (shown == ToldShown && (!shown || frame == ToldFrame)) return;
  ToldShown = shown;
  ToldFrame = frame;
  FrontEnd.CursorChanged(shown, frame);
}

std::string TSession::CursorText() const { return PlaceText(CursorIndex()); }

std::string TSession::PlaceText(int place) const {
  if (place >= 5) {
    const int pile = place - 4;
    return "Pile " + std::to_string(pile) + ": " + CardName(Game.Piles[pile]);
  }
  const auto slot = static_cast<uint16_t>(place + 1);
  const bool source = Game.Dragging && Game.DragSource == slot;
  std::string text = Capitalised(PlaceName(slot)) + ": " +
                     CardName(source ? Game.ShownUnderHeldCard() : Game.ShownCard(1, slot));
  if (slot == ReserveSlot) {
    const int count = Game.Players[1].ReserveCount;
    text += ", " + std::to_string(count) + (count == 1 ? " card" : " cards");
  }
  return text;
}

void TSession::Say(const std::string& text) {
  const std::string news = News.Tell(Ticks, Clock, false);
  // A place's words end in no full stop: the news needs one before it.
  FrontEnd.Announce(text + (news.empty() || text.ends_with('.') ? "" : ".") + news);
}

void TSession::SayStock() {
  FrontEnd.Announce(StockSentence(Game) + News.Tell(Ticks, Clock, true));
}

void TSession::ForgetPiles() { News.Forget(Game.Piles); }

void TSession::MoveCursor(int row, int col) {
  CursorRow = std::clamp(row, 0, 2);
  CursorCol = std::clamp(col, 0, RowWidth[CursorRow] - 1);
  const uint32_t ended = RoundsEnded;
  if (KeyCarrying()) {
    const TPos p = CursorPlace();
    Carry(p.x + CardWidth / 2, p.y + CardHeight / 2);
  }
  SyncCursor();
  // A deferred computer move carried out on the way may have ended the
  // round: its dialogs have spoken since.
  if (RoundsEnded == ended) Say(CursorText());
}

bool TSession::TableKey(TKey key, bool repeat) {
  // Keys wait while the mouse carries a card: it is the mouse's drag.
  if (!Game.Running || (Game.Dragging && !KeyDrag)) return false;
  // Said without showing the cursor: the table looks as it did.
  if (key == TKey::Escape && !KeyCarrying()) {
    if (!repeat) Say("Nothing in hand.");
    return true;
  }
  const bool shown = CursorShown();
  Keyboard = true;
  const TPos place = CursorPlace();
  const int x = place.x + CardWidth / 2, y = place.y + CardHeight / 2;
  const uint32_t ended = RoundsEnded;

  switch (key) {
    case TKey::Left:
    case TKey::Right:
    case TKey::Up:
    case TKey::Down: {
      // The first key shows where the cursor is before it moves it.
      if (!shown) {
        MoveCursor(CursorRow, CursorCol);
        break;
      }
      const int dx = key == TKey::Left ? -1 : key == TKey::Right ? 1 : 0;
      const int dy = key == TKey::Up ? -1 : key == TKey::Down ? 1 : 0;
      if (CursorRow + dy < 0 || CursorRow + dy > 2 || CursorCol + dx < 0 ||
          CursorCol + dx >= RowWidth[CursorRow])
        break;  // at the edge
      MoveCursor(CursorRow + dy, CursorCol + dx);
      break;
    }
    case TKey::Place1:
    case TKey::Place2:
    case TKey::Place3:
    case TKey::Place4:
    case TKey::Place5:
      MoveCursor(0, static_cast<int>(key) - static_cast<int>(TKey::Place1));
      break;
    case TKey::Enter: {
      if (repeat) break;
      if (!KeyCarrying()) {
        Press(TButton::Left, x, y);
        SyncCursor();
        if (Game.Dragging) {
          KeyDrag = true;
          Say("Picked up " + CardName(Game.DragCard) + " from " + PlaceName(Game.DragSource) + ".");
        } else {
          Say("Nothing to pick up here.");
        }
        break;
      }
      const uint16_t card = Game.DragCard, source = Game.DragSource;
      const bool laid = Drop(x, y);
      if (RoundsEnded != ended) break;
      SyncCursor();
      if (!laid) {
        Say(Capitalised(CardName(card)) + " back to " + PlaceName(source) + ".");
        break;
      }
      // A one starts the next free pile, wherever it was dropped; any other
      // card lies where it was dropped, even where another pile shows the same.
      const uint16_t pile =
          IsOne(card) ? Game.PileCount : static_cast<uint16_t>((CursorRow - 1) * 8 + CursorCol + 1);
      // At an online table the server refills the place, and a key tells it.
      Say("On pile " + std::to_string(pile) + "." + (AtTable() ? "" : Uncovered(Game, source)));
      break;
    }
    case TKey::Escape: {
      if (repeat) break;
      const uint16_t card = Game.DragCard, source = Game.DragSource;
      Drop(-1, -1);
      if (RoundsEnded != ended) break;
      SyncCursor();
      Say(Capitalised(CardName(card)) + " back to " + PlaceName(source) + ".");
      break;
    }
    case TKey::Fit: {
      if (repeat) break;
      // With nothing in hand, the card of the place under the cursor is
      // picked up first, as Enter would; one that fits nowhere goes back.
      const bool picked = !KeyCarrying();
      if (picked) {
        Press(TButton::Left, x, y);
        if (!Game.Dragging) {
          Say("Nothing to pick up here.");
          break;
        }
        KeyDrag = true;
      }
      const uint16_t card = Game.DragCard;
      const uint16_t pile = CarryToFit();
      if (RoundsEnded != ended) break;
      if (pile == 0) {
        if (picked) Drop(x, y);
        Say(Capitalised(CardName(card)) + " fits nowhere.");
        break;
      }
      CursorRow = pile <= 8 ? 1 : 2;
      CursorCol = (pile - 1) % 8;
      SyncCursor();
      // The pile's top goes without saying: the card follows it.
      Say(Capitalised(CardName(card)) + " to pile " + std::to_string(pile) + ".");
      break;
    }
    case TKey::Piles:
      // Every top heard: nothing told before needs telling again.
      FrontEnd.Announce(PilesSentence(Game));
      News.Heard(Game.Piles);
      break;
    case TKey::Cards:
      Say(CardsSentence(Game));
      break;
    case TKey::Space: {
      if (repeat) break;
      Press(TButton::Right, x, y);
      SyncCursor();
      // The stock card in hand stays the face-up card: nothing turned.
      if (Game.Dragging && Game.DragSource == StockSlot) break;
      // At an online table the next card is the server's to tell, and is
      // said when it comes.
      StockUntold = Game.ShownCard(1, StockSlot) == ClosedPile;
      if (!StockUntold) SayStock();
      break;
    }
  }
  // Even a key that did nothing else (a held-down Enter) shows the cursor.
  SyncCursor();
  return true;
}
