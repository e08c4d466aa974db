#pragma once

// The model fuzzer: the game's human side (TSession), with no toolkit at all,
// driven by a stream of random events, every invariant checked after every
// one. The front end answers every dialog at once, so a whole game runs
// without an event loop and a seed replays it exactly.

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "display/layout.h"
#include "game/random.h"
#include "session/front_end.h"
#include "session/session.h"
#include "tests/fuzz/aim.h"
#include "tests/fuzz/checks.h"

namespace fuzz {

using aim::TPoint;

struct TStats {
  long Events = 0;
  long Deals = 0;
  long RoundsEnded = 0;
  long HumanWins = 0;
  long GamesOver = 0;  // by a total of 100
  long Declined = 0;   // "Continue Game ?" answered No
  long Stops = 0;
  long StopsWhileHolding = 0;
  long PickUps = 0;
  long DropsTaken = 0;
  long DropsRefused = 0;
  long DeferredMade = 0;
  long DragsEndedByDialog = 0;
  long Abouts = 0;
  long Quits = 0;
  long Keys = 0;      // table keys the session used
  long KeyDrops = 0;  // cards laid by Enter

  void Add(const TStats& o) {
    Events += o.Events;
    Deals += o.Deals;
    RoundsEnded += o.RoundsEnded;
    HumanWins += o.HumanWins;
    GamesOver += o.GamesOver;
    Declined += o.Declined;
    Stops += o.Stops;
    StopsWhileHolding += o.StopsWhileHolding;
    PickUps += o.PickUps;
    DropsTaken += o.DropsTaken;
    DropsRefused += o.DropsRefused;
    DeferredMade += o.DeferredMade;
    DragsEndedByDialog += o.DragsEndedByDialog;
    Abouts += o.Abouts;
    Quits += o.Quits;
    Keys += o.Keys;
    KeyDrops += o.KeyDrops;
  }
  std::string Text() const {
    return std::to_string(Events) + " events, " + std::to_string(Deals) + " deals, " +
           std::to_string(RoundsEnded) + " rounds ended (" + std::to_string(HumanWins) +
           " by the human), " + std::to_string(GamesOver) + " games to 100, " +
           std::to_string(Declined) + " declined, " + std::to_string(Stops) + " stops (" +
           std::to_string(StopsWhileHolding) + " holding a card), " + std::to_string(PickUps) +
           " pick-ups, " + std::to_string(DropsTaken) + " drops taken, " +
           std::to_string(DropsRefused) + " refused, " + std::to_string(DeferredMade) +
           " deferred moves made, " + std::to_string(DragsEndedByDialog) +
           " drags ended by a dialog, " + std::to_string(Abouts) + " About boxes, " +
           std::to_string(Quits) + " exits, " + std::to_string(Keys) + " table keys (" +
           std::to_string(KeyDrops) + " cards laid by Enter)";
  }
};

// A front end whose dialogs answer at once. What each dialog would show is
// checked where it opens; what it was told of the menu and the clock is kept
// to be compared with the session's own state.
class TFuzzFrontEnd : public TFrontEnd {
 public:
  explicit TFuzzFrontEnd(TRandom& answers) : Answers(answers) {
    for (const TMenuEntry& e : MenuTree) Enabled[Index(e.Id)] = e.Id != TMenuId::StopGame;
    Checked[Index(TMenuId::Level1)] = true;
  }

  void MenuItemChanged(TMenuId item, bool enabled, bool checked) override {
    Enabled[Index(item)] = enabled;
    Checked[Index(item)] = checked;
  }
  void StartClock(int intervalMs) override {
    if (intervalMs != TSession::ClockInterval) Fault("clock at " + checks::Num(intervalMs) + " ms");
    Clock = true;
  }
  void StopClock() override { Clock = false; }
  ::TRect MainFrame() override { return {100, 50, 620, 460}; }
  ::TSize DialogFrame(TDialog) override { return {280, 130}; }
  TClosed ShowAbout(::TPoint) override {
    ++Stats.Abouts;
    return TClosed::Yes;
  }

  TClosed ShowResults(const TResultsText& text, ::TPoint) override {
    const TGame& g = S->Game;
    ++Stats.RoundsEnded;
    const int winner = std::stoi(text.Winner);
    if (winner == 1) ++Stats.HumanWins;
    checks::TFaults f;
    if (g.Running || g.Dragging) f.Add("Results open with a round running or a card held");
    // The winner emptied its reserve, or no card could ever be laid again and
    // it kept the fewest reserve cards, the lowest number among equals.
    if (winner < 1 || winner > 4) {
      f.Add("winner " + text.Winner);
    } else if (g.Players[winner].ReserveCount != 0) {
      bool fewest = g.TableIsDead();
      for (int p = 1; p <= 4; ++p) {
        const int other = g.Players[p].ReserveCount, own = g.Players[winner].ReserveCount;
        if (other < own || (other == own && p < winner)) fewest = false;
      }
      if (!fewest) f.Add("winner " + text.Winner + " has reserve cards left");
    }
    int32_t best = 0;
    for (int p = 1; p <= 4; ++p) {
      const TPlayer& pl = g.Players[p];
      const int32_t points = int32_t{pl.CardsPlayed} - 2 * int32_t{pl.ReserveCount};
      if (pl.Penalty != pl.ReserveCount || pl.Points != points ||
          pl.TotalPoints != Totals[p] + points)
        f.Add("player " + checks::Num(p) + " scored " + checks::Num(pl.Points) + ", total " +
              checks::Num(pl.TotalPoints) + " after " + checks::Num(Totals[p]));
      if (text.Points[p - 1] != ": " + checks::Num(pl.Points))
        f.Add("player " + checks::Num(p) + " shown " + text.Points[p - 1]);
      Totals[p] = pl.TotalPoints;
      best = std::max(best, pl.TotalPoints);
    }
    ScoreDue = best >= int32_t{TGame::GameEndTotal};
    checks::CheckModel(g, f);
    // Behind the dialog lies the bare table.
    Fresh->Check(*S, f);
    Fault(f);
    return TClosed::Yes;
  }

  TClosed ShowScore(const TScoreText&, ::TPoint) override {
    ++Stats.GamesOver;
    if (!ScoreDue || !S->Game.GameOver) Fault("Score shown with no total of 100");
    return TClosed::Yes;
  }

  TClosed AskContinue(const std::string&) override {
    if (ScoreDue) Fault("asked to continue a game that reached 100");
    const bool yes = Answers.Random(20) != 0;
    if (yes) {
      ++Stats.Deals;
    } else {
      ++Stats.Declined;
    }
    return yes ? TClosed::Yes : TClosed::No;
  }

  void Quit() override { ++Stats.Quits; }
  void CursorChanged(bool shown, ::TRect frame) override {
    CursorOn = shown;
    Cursor = frame;
  }

  void NewGameStarted() {
    ++Stats.Deals;
    std::fill(std::begin(Totals), std::end(Totals), 0);
  }

  // The front end shows the session's menu and runs its clock.
  void CheckToldState(checks::TFaults& f) const {
    for (const TMenuEntry& e : MenuTree)
      if (Enabled[Index(e.Id)] != S->Enabled(e.Id) || Checked[Index(e.Id)] != S->Checked(e.Id))
        f.Add(std::string("front end shows ") + e.Caption + " unlike the session");
    if (Clock != S->ClockRunning()) f.Add("front end clock differs from the session's");
    // The cursor shows only during a round, so never over a dialog.
    if (CursorOn != S->CursorShown() || (CursorOn && !(Cursor == S->CursorFrame())))
      f.Add("front end cursor differs from the session's");
  }

  void Fault(const checks::TFaults& f) {
    if (!f.Empty()) Fault(f.Text);
  }
  void Fault(const std::string& what) {
    if (!Faults.empty()) Faults += "; ";
    Faults += what;
  }

  static int Index(TMenuId item) { return static_cast<int>(item); }

  const TSession* S = nullptr;
  TRandom& Answers;
  bool Enabled[MenuCount] = {};
  bool Checked[MenuCount] = {};
  bool Clock = false;
  bool CursorOn = false;
  ::TRect Cursor;
  checks::TPictureCheck* Fresh = nullptr;
  int32_t Totals[5] = {};
  bool ScoreDue = false;
  TStats Stats;
  std::string Faults;
};

// One game session from one seed: the window's random generator takes the
// seed, and so does the stream of events.
class TFuzzDriver {
 public:
  TFuzzDriver(uint32_t seed, TRandom& choices) : F(choices), S(F, seed, Pictures()), A(choices) {
    F.S = &S;
    F.Fresh = &Fresh;
    // Start-up paints the table as the window first shows.
    S.FormPaint();
  }

  // Runs up to n events; false at the first broken invariant.
  bool Run(long n) {
    for (long i = 0; i < n; ++i)
      if (!Step()) return false;
    return true;
  }

  // The broken invariant and the events that led to it.
  std::string Report() const {
    std::string out = "after event " + std::to_string(F.Stats.Events) + ": " + Failure + "\n";
    out += "last events, oldest first:\n";
    for (const std::string& e : Trace) out += "  " + e + "\n";
    return out;
  }

  const TStats& Stats() const { return F.Stats; }
  // Table keys among the events, as a player who switches between the
  // keyboard and the mouse; off, the stream of events is the mouse's alone.
  bool WithKeys = false;
  TFuzzFrontEnd F;
  TSession S;
  checks::TPictureCheck Fresh{S.Pictures};

 private:
  enum TKind { Press, Move, Release, Tick, About, Stop, NewGame, Level, Exit, Key };

  // Drawing the pictures costs more than a short libFuzzer input's whole
  // game; every session gets a copy of one drawing.
  static TPictures Pictures() {
    static const TPictures pictures = MakePictures();
    return pictures;
  }

  uint32_t Pick(uint32_t n) { return A.Pick(n); }
  bool Chance(uint32_t percent) { return A.Chance(percent); }
  int Between(int lo, int hi) { return A.Between(lo, hi); }
  TPoint AnyPoint() { return A.AnyPoint(); }
  TPoint SlotPoint(uint16_t slot) { return A.SlotPoint(slot); }
  TPoint DropPoint() { return A.DropPoint(S.Game); }
  uint16_t ChooseSlot() { return A.ChooseSlot(S.Game); }

  TButton AnyButton() {
    static constexpr TButton Buttons[] = {TButton::Left, TButton::Right, TButton::Middle};
    return Buttons[Pick(3)];
  }

  bool Step() {
    const TGame& g = S.Game;
    if (WithKeys && Chance(35)) return AnyKey();
    const uint32_t r = Pick(1000);
    if (!g.Running) {
      if (r < 600) return Do(NewGame);
      if (r < 800) return Do(Level, Chance(80) ? 10 : Between(1, 10));
      if (r < 850) return Do(Stop);
      if (r < 900) return Do(Tick);
      if (r < 945) return Do(About);
      if (r < 950) return Do(Exit);
      return Noise();
    }
    // A round where no card has gone down for a long time is stuck: every
    // card that could go lies under a reserve top. Stop it.
    if (F.Stats.Events - LastLaid > 400 || Pick(6000) == 0) return Do(Stop);
    if (g.Dragging) {
      if (r < 300) {
        const uint32_t where = Pick(10);
        return Do(Move, where < 5 ? DropPoint() : where < 8 ? A.OverPlace(g) : AnyPoint());
      }
      if (r < 620) {
        const TButton b = Chance(80) ? TButton::Left : AnyButton();
        return Chance(75) ? Do(Release, DropPoint(), b) : Do(Release, AnyPoint(), b);
      }
      if (r < 770) return Do(Tick);
      if (r < 850) return Do(Press, AnyPoint(), TButton::Right);
      if (r < 870) return Do(Press, AnyPoint(), TButton::Middle);
      // A second left press: a release that never reached the table.
      if (r < 920)
        return Do(Press, Chance(50) ? SlotPoint(ChooseSlot()) : AnyPoint(), TButton::Left);
      if (r < 930) return Do(About);
      if (r < 931) return Do(Stop);
      return Noise();
    }
    if (r < 650) return Do(Tick);
    if (r < 950) {
      // Mostly a player who knows the rules: a card that fits, or else a
      // turn of the stock; sometimes any place at all.
      const uint16_t slot = ChooseSlot();
      if (g.Fits(g.OfferedCard(1, slot)) || Chance(25))
        return Do(Press, SlotPoint(slot), TButton::Left);
      return Do(Press, AnyPoint(), TButton::Right);
    }
    if (r < 955) return Do(About);
    return Noise();
  }

  // Half the time a player who knows the rules: to a card that fits and
  // Enter, then step by step to the pile that takes it and Enter. Else any
  // key, mostly the arrows.
  bool AnyKey() {
    if (Chance(50)) return Do(Key, {static_cast<int>(AimedKey()), 0});
    const uint32_t k = Pick(100);
    const int key = k < 55   ? static_cast<int>(Pick(4))
                    : k < 65 ? static_cast<int>(TKey::Place1) + static_cast<int>(Pick(5))
                    : k < 87 ? static_cast<int>(TKey::Enter)
                    : k < 94 ? static_cast<int>(TKey::Space)
                             : static_cast<int>(TKey::Escape);
    return Do(Key, {key, Chance(5) ? 1 : 0});
  }

  TKey AimedKey() {
    const TGame& g = S.Game;
    const ::TRect f = S.CursorFrame();
    const int x = f.Left + CursorRing, y = f.Top + CursorRing;
    const int row = y == SlotPos[1][1].y ? 0 : y == PilePos[1].y ? 1 : 2;
    int col = (x - PilePos[1].x) / (PilePos[2].x - PilePos[1].x);
    if (row == 0)
      for (int c = 0; c < 5; ++c)
        if (SlotPos[1][c + 1].x == x) col = c;
    if (!g.Dragging) {
      const uint16_t slot = ChooseSlot();
      if (row == 0 && col == slot - 1) return TKey::Enter;
      return static_cast<TKey>(static_cast<int>(TKey::Place1) + slot - 1);
    }
    const uint16_t fits = IsOne(g.DragCard) ? 1 : g.HighestPileFor(g.DragCard);
    const int pile = fits ? fits - 1 : static_cast<int>(Pick(16));
    const int wantRow = 1 + pile / 8, wantCol = pile % 8;
    if (row != wantRow) return row < wantRow ? TKey::Down : TKey::Up;
    if (col != wantCol) return col < wantCol ? TKey::Right : TKey::Left;
    return TKey::Enter;
  }

  bool Noise() {
    switch (Pick(4)) {
      case 0:
        return Do(Press, AnyPoint(), AnyButton());
      case 1:
        return Do(Release, AnyPoint(), AnyButton());
      case 2:
        return Do(Move, AnyPoint());
      default:
        return Do(Press, SlotPoint(static_cast<uint16_t>(Between(1, 5))), AnyButton());
    }
  }

  // Menu items are chosen whether or not they are enabled: the session
  // itself must refuse what the user could not reach.
  bool Do(TKind kind, int arg = 0) { return Do(kind, {arg, 0}, TButton::Left); }
  bool Do(TKind kind, TPoint at, TButton button = TButton::Left) {
    TGame& g = S.Game;
    TStats& s = F.Stats;
    const bool wasRunning = g.Running;
    const bool wasDragging = g.Dragging;
    const uint8_t pending = g.PendingCpuPlayer;
    const int laidBefore = CardsLaid();
    const long dealsBefore = s.Deals;
    const long endsBefore = s.RoundsEnded;
    Remember(kind, at, button);
    switch (kind) {
      case Press:
        S.TableMouseDown(button, at.x, at.y);
        if (g.Dragging && (!wasDragging || button == TButton::Left)) ++s.PickUps;
        break;
      case Move:
        S.TableMouseMove(at.x, at.y);
        if (pending && wasDragging && !g.PendingCpuPlayer) ++s.DeferredMade;
        break;
      case Release:
        S.TablaeMouseUp(button, at.x, at.y);
        if (wasDragging) ++(CardsLaid() != laidBefore ? s.DropsTaken : s.DropsRefused);
        break;
      case Tick:
        S.CPUMoveTimerTimer();
        break;
      case About:
        S.Command(TMenuId::About1);
        break;
      case Stop:
        S.Command(TMenuId::StopGame);
        if (wasRunning && !g.Running) {
          ++s.Stops;
          if (wasDragging) ++s.StopsWhileHolding;
        }
        break;
      case NewGame:
        S.Command(TMenuId::NewGame);
        if (!wasRunning && g.Running) F.NewGameStarted();
        break;
      case Level:
        S.Command(LevelItem(at.x));
        break;
      case Exit:
        S.Command(TMenuId::Exit1);
        break;
      case Key:
        if (S.TableKey(static_cast<TKey>(at.x), at.y != 0)) ++s.Keys;
        if (g.Dragging && !wasDragging) ++s.PickUps;
        if (wasDragging && !g.Dragging && s.RoundsEnded == endsBefore) {
          const bool laid = CardsLaid() != laidBefore;
          ++(laid ? s.DropsTaken : s.DropsRefused);
          if (laid) ++s.KeyDrops;
        }
        break;
    }
    ++s.Events;
    if (wasDragging && s.RoundsEnded != endsBefore) ++s.DragsEndedByDialog;
    if (CardsLaid() != laidBefore || s.Deals != dealsBefore) LastLaid = s.Events;

    checks::TFaults f;
    if (!F.Faults.empty()) f.Add(F.Faults);
    checks::TGone gone;
    checks::CheckModel(g, f, &gone);
    if (s.Deals == dealsBefore) checks::CheckNothingReturns(Gone, gone, f);
    Gone = gone;
    checks::CheckSession(S, f);
    F.CheckToldState(f);
    Fresh.Check(S, f);
    if (f.Empty()) return true;
    Failure = f.Text;
    return false;
  }

  int CardsLaid() const {
    int n = 0;
    for (int p = 1; p <= 4; ++p) n += S.Game.Players[p].CardsPlayed;
    return n;
  }

  void Remember(TKind kind, TPoint at, TButton button) {
    static constexpr const char* Names[] = {"press", "move",     "release", "tick", "about",
                                            "stop",  "new game", "level",   "exit", "key"};
    const TGame& g = S.Game;
    std::string e = std::to_string(F.Stats.Events + 1) + " " + Names[kind];
    if (kind == Press || kind == Release)
      e += button == TButton::Left ? " left" : button == TButton::Right ? " right" : " middle";
    if (kind == Press || kind == Move || kind == Release)
      e += " at " + std::to_string(at.x) + "," + std::to_string(at.y);
    if (kind == Level) e += " " + std::to_string(at.x);
    if (kind == Key) e += " " + std::to_string(at.x) + (at.y ? " repeated" : "");
    e += "  [running " + std::to_string(g.Running) + ", holding " +
         (g.Dragging ? std::to_string(g.DragCard) + " from " + std::to_string(g.DragSource) +
                           " grabbed at " + std::to_string(g.GrabX) + "," + std::to_string(g.GrabY)
                     : std::string("nothing")) +
         ", pending " + std::to_string(g.PendingCpuPlayer) + ", piles " +
         std::to_string(g.PileCount) + "]";
    Trace.push_back(e);
    if (Trace.size() > 40) Trace.erase(Trace.begin());
  }

  aim::TAim A;
  checks::TGone Gone{};
  long LastLaid = 0;
  std::vector<std::string> Trace;
  std::string Failure;
};

}  // namespace fuzz
