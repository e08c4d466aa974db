#pragma once

#include <cstdint>
#include <string>

#include "display/layout.h"
#include "display/table_display.h"
#include "game/game.h"
#include "game/random.h"
#include "platform/bitmap.h"
#include "resources/pictures.h"
#include "session/decider.h"
#include "session/front_end.h"
#include "session/menu.h"
#include "session/speech.h"

// The human's side of the game, whatever shows it: the hand (picking up,
// carrying and dropping a card, turning the stock), the menu commands and
// their enabled and ticked states, the clock that paces the computer
// players, what the dialogs say and in which order, and play from the
// keyboard. The table is drawn onto TableSurface; everything else the front
// end is told through TFrontEnd. What the player does goes to whoever
// decides (TDecider): the rules here, or a seat at an online table once one
// sits (Sit).
class TSession : private TGameView, private TTableScreen {
 public:
  static constexpr int ClockInterval = 250;  // ms

  TSession(TFrontEnd& frontEnd, uint32_t seed, TPictures pictures = MakePictures());
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  // A menu item chosen by a click or its shortcut. It acts only while the
  // item and the menu above it are enabled.
  void Command(TMenuId item);
  bool Enabled(TMenuId item) const { return MenuEnabled[Index(item)]; }
  bool Checked(TMenuId item) const { return MenuChecked[Index(item)]; }
  bool Active(TMenuId item) const { return Enabled(item) && Enabled(Entry(item).Parent); }

  // The menu handlers, as Command calls them.
  void NewGameClick();
  void StopGameClick();
  void Exit1Click();
  void About1Click();
  void LevelClick(uint16_t level);  // Level1Click .. Level10Click

  // The clock's tick, and the repaint of the whole table the front end asks
  // for when the window was uncovered or restored.
  void CPUMoveTimerTimer();
  void FormPaint();
  bool ClockRunning() const { return Clock; }

  // The dialog the session last asked for has closed (a front end whose
  // dialogs return Open calls this); `yes` answers the question.
  void DialogClosed(bool yes);
  bool DialogUp() const override { return Dialog != TStep::None; }
  // A round is in play for the player, alone or at a table: leaving now
  // would lose it.
  bool RoundInPlay() const { return Decider->RoundInPlay(); }
  // Whether a seat at an online table decides, not the rules here.
  bool AtTable() const { return Decider != &Rules; }

  // A seat at an online table takes the decisions from now on: a card in
  // hand goes home, any round on this screen ends and the table is bare
  // until the seat shows it. Stand gives them back to the rules here, the
  // game idle at the level it had.
  TTableScreen& Sit(TDecider& seat);
  void Stand();

  // The colour marks on the faces, switched at any moment, even with a card
  // in hand: the whole table is drawn again from the new faces, the held
  // card over it with the table under it saved anew.
  void SetColourMarks(bool on);
  bool ColourMarks() const { return Pictures.ColourMarks; }

  // The table's mouse, in table pixels.
  void TableMouseDown(TButton button, int X, int Y);
  void TableMouseMove(int X, int Y);
  void TablaeMouseUp(TButton button, int X, int Y);
  // Lays the card of the human's place `slot` where it fits, as a left drag
  // from the place's centre to the centre of that pile would: the pile its
  // card follows, or for a one the next free pile. Where it fits nowhere the
  // drop is made on the place itself and bounces home. A pointer's act: the
  // keyboard's cursor hides. Returns the pile laid on, or 0.
  uint16_t LayWhereItFits(uint16_t slot);
  // Whether a press at (X, Y) hits the human's place `slot`.
  static bool HitsPlace(uint16_t slot, int X, int Y);

  // A tap: a press and release that did not wander, as the front end
  // judges it, reported after the left button's press and release have
  // reached the table. A finger has no right button: a tap that starts and
  // ends on the stock turns it. `Coarse`: the player's pointer is a finger,
  // too broad to drop a card well, so a tap on one of the human's places
  // lays its card where it fits (LayWhereItFits); on the stock, whose tap
  // turns it, a press held LongPressMs or more (`HeldMs`) lays instead.
  struct TTap {
    int PressX, PressY, X, Y;
    bool Coarse = false;
    int HeldMs = 0;
  };
  static constexpr int LongPressMs = 500;
  void TableTap(const TTap& tap);

  // A key on the table, passed only while no menu is open and no dialog is
  // up; `repeat` for a key held down. Returns whether the table used it:
  // every other key stays the front end's.
  bool TableKey(TKey key, bool repeat = false);
  // The keyboard's cursor: its frame in table pixels, whether it shows.
  TRect CursorFrame() const;
  bool CursorShown() const { return Keyboard && Game.Running; }
  // The places by number, 0 to 4 the human's (stock, reserve, row 1 to 3)
  // and 5 to 20 the piles 1 to 16: what one shows, in the words the keys
  // say when the cursor comes to it, and the one under the cursor.
  static constexpr int PlaceCount = 21;
  std::string PlaceText(int place) const;
  int CursorIndex() const {
    return CursorRow == 0 ? CursorCol : 5 + (CursorRow - 1) * 8 + CursorCol;
  }

  // The pictures, the table surface and its display, in the order they are built.
  TPictures Pictures;
  TBitmap TableSurface{TableWidth, TableHeight};
  TTableDisplay Display{TableSurface, Pictures};
  TMtRandom Rng;
  TGame Game;

 private:
  static int Index(TMenuId item) { return static_cast<int>(item); }
  void SetItem(TMenuId item, bool enabled, bool checked);
  void SetIdleMenu(bool idle);
  // Ticks while no round runs draw nothing and change nothing, so the clock
  // sleeps then and an idle game costs no CPU.
  void SyncClock();
  // Before any modal dialog a held card goes home, as a left release at
  // (-1, -1) would send it.
  void EndDragBeforeModal();
  TPoint CentredDialog(TDialog dialog);

  // The hand's three steps, whoever drives them: the mouse's handlers, the
  // keys at the places' centres, and the end of a drag before a dialog.
  void Press(TButton button, int X, int Y);
  void Carry(int X, int Y);
  // Whether the card was laid.
  bool Drop(int X, int Y);
  // Carries the held card to the centre of the pile where a drop lays it,
  // after any computer move waiting for the drag, so the pile is judged on
  // the table the drop will find. Returns that pile, or 0 (and no move)
  // where the card fits nowhere.
  uint16_t CarryToFit();

  // The keyboard: a card it carries ignores the mouse's moves and releases;
  // a mouse press hides the cursor and takes over any card in hand.
  bool KeyCarrying() const { return KeyDrag && Game.Dragging; }
  void MoveCursor(int row, int col);
  // The top-left corner of the place under the cursor; the keys press at its card's centre.
  TPos CursorPlace() const;
  // Tells the front end the cursor's frame when it changed.
  void SyncCursor();
  // What the place under the cursor shows, as a screen reader says it.
  std::string CursorText() const;
  void Say(const std::string& text);
  // The stock's card, and what was laid since the piles were heard.
  void SayStock();

  // TGameView: what the rules show and ask.
  void Redraw() override;
  void DrawSlot(uint16_t player, uint16_t slot, uint16_t card) override;
  void DrawPile(uint16_t pile, uint16_t card) override;
  void RoundOver(uint16_t winner) override;
  void SetMenuEnabled(TMenuItem item, bool enabled) override;

  // The rules on this machine, deciding for the session's own game
  // (rules.cpp).
  class TRules final : public TDecider {
   public:
    explicit TRules(TSession& session) : S(session) {}
    void NewGame() override;
    void StopGame() override;
    void Level(uint16_t level) override;
    bool Play(uint16_t slot, uint16_t card, uint16_t pile) override;
    void Turn() override;
    void Continue(bool yes) override;
    bool ClockRuns() const override { return S.Game.Running != 0; }
    void Tick() override { S.Game.TimerTick(); }
    bool RoundInPlay() const override { return S.Game.Running != 0; }

   private:
    TSession& S;
  };

  // TTableScreen: a seat's table (shown_view.cpp).
  void ShowView(const online::TView& view, bool newDeal) override;
  void ShowMenu(online::TPhase phase, bool host, uint8_t level) override;
  void ShowRoundEnd(const TRoundEnd& end) override;
  void TableChanged() override { FrontEnd.TableChanged(); }

  // The dialogs of a round's end, one after another, and About.
  enum class TStep { None, About, Results, Score, Question };
  void OpenDialog(TStep step);
  TStep Dialog = TStep::None;
  TRoundEnd Ending;

  TFrontEnd& FrontEnd;
  bool MenuEnabled[MenuCount] = {};
  bool MenuChecked[MenuCount] = {};
  bool Clock = false;

  // Row 0 the human's places (column 0 to 4), rows 1 and 2 the piles 1 to 8
  // and 9 to 16 (column 0 to 7).
  int CursorRow = 0;
  int CursorCol = 0;
  bool Keyboard = false;  // a table key was used since the last mouse press
  bool KeyDrag = false;   // the card in hand was picked up by a key
  bool ToldShown = false;
  TRect ToldFrame;
  // Rounds ended so far: a key whose move ended one says nothing after it,
  // as the dialogs have spoken since.
  uint32_t RoundsEnded = 0;
  // What the others laid since the player heard the piles, once the Piles
  // key was used this round: a turn of the stock tells it. A new round or
  // game starts unheard. Every pile drawn is news but the player's own drop;
  // the clock's ticks tell how long an announcement stood.
  TPileNews News;
  bool Dropping = false;
  uint32_t Ticks = 0;
  void ForgetPiles();

  // A bare table and no round, as a seat sits down or stands up.
  void Bare();
  // Who decides: this session's own rules, or the seat that sits.
  TRules Rules{*this};
  TDecider* Decider = &Rules;
  uint16_t SoloLevel = 1;    // the rules' level, kept while a seat sits
  bool StockUntold = false;  // a key turned the stock; its card is said when told
};
