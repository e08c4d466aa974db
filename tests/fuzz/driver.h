#pragma once

// The model fuzzer: the real main window with its real handlers, driven by a
// stream of random events, every invariant checked after every one. Only the
// round-end dialogs are replaced, by answers given at once, so a whole game
// runs without an event loop and a seed replays it exactly.

#include <QDialog>
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "display/layout.h"
#include "game/random.h"
#include "platform/forms.h"
#include "tests/fuzz/aim.h"
#include "tests/fuzz/checks.h"
#include "ui/mainwin.h"

namespace fuzz {

using aim::TPoint;

// A modal form that closes the moment it opens. Shown through ShowModal it
// runs the platform's before-modal hook, the one thing any real dialog does
// to the table, and no nested event loop.
class TInstantModal : public QDialog {
 public:
  int exec() override { return mrOk; }
};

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
  long DragsEndedByModal = 0;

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
    DragsEndedByModal += o.DragsEndedByModal;
  }
  std::string Text() const {
    return std::to_string(Events) + " events, " + std::to_string(Deals) + " deals, " +
           std::to_string(RoundsEnded) + " rounds ended (" + std::to_string(HumanWins) +
           " by the human), " + std::to_string(GamesOver) + " games to 100, " +
           std::to_string(Declined) + " declined, " + std::to_string(Stops) + " stops (" +
           std::to_string(StopsWhileHolding) + " holding a card), " + std::to_string(PickUps) +
           " pick-ups, " + std::to_string(DropsTaken) + " drops taken, " +
           std::to_string(DropsRefused) + " refused, " + std::to_string(DeferredMade) +
           " deferred moves made, " + std::to_string(DragsEndedByModal) + " drags ended by a modal";
  }
};

// The main window with dialogs that answer at once. What each dialog would
// show is checked where it opens.
class TFuzzWin : public TMainwin {
 public:
  TFuzzWin(uint32_t seed, TRandom& answers) : TMainwin(seed), Answers(answers) {}

  // Any modal form: the drag ends as the platform ends it, before the form.
  void OpenModal() {
    if (Game.Dragging) ++Stats.DragsEndedByModal;
    ShowModal(Instant);
  }

  void ShowResults(uint16_t winner) override {
    OpenModal();
    ++Stats.RoundsEnded;
    if (winner == 1) ++Stats.HumanWins;
    checks::TFaults f;
    if (Game.Running || Game.Dragging) f.Add("Results open with a round running or a card held");
    if (winner < 1 || winner > 4 || Game.Players[winner].ReserveCount != 0)
      f.Add("winner " + checks::Num(winner) + " has reserve cards left");
    int32_t best = 0;
    for (int p = 1; p <= 4; ++p) {
      const TPlayer& pl = Game.Players[p];
      const int32_t points = int32_t{pl.CardsPlayed} - 2 * int32_t{pl.ReserveCount};
      if (pl.Penalty != pl.ReserveCount || pl.Points != points ||
          pl.TotalPoints != Totals[p] + points)
        f.Add("player " + checks::Num(p) + " scored " + checks::Num(pl.Points) + ", total " +
              checks::Num(pl.TotalPoints) + " after " + checks::Num(Totals[p]));
      Totals[p] = pl.TotalPoints;
      best = std::max(best, pl.TotalPoints);
    }
    ScoreDue = best >= int32_t{TGame::GameEndTotal};
    checks::CheckModel(Game, f);
    // Behind the dialog lies the bare table.
    Fresh.Check(*this, f);
    Fault(f);
  }

  void ShowScore() override {
    OpenModal();
    ++Stats.GamesOver;
    if (!ScoreDue || !Game.GameOver) Fault("Score shown with no total of 100");
  }

  bool AskContinue() override {
    OpenModal();
    if (ScoreDue) Fault("asked to continue a game that reached 100");
    const bool yes = Answers.Random(20) != 0;
    if (yes) {
      ++Stats.Deals;
    } else {
      ++Stats.Declined;
    }
    return yes;
  }

  void NewGameStarted() {
    ++Stats.Deals;
    std::fill(std::begin(Totals), std::end(Totals), 0);
  }

  void Fault(const checks::TFaults& f) {
    if (!f.Empty()) Fault(f.Text);
  }
  void Fault(const std::string& what) {
    if (!Faults.empty()) Faults += "; ";
    Faults += what;
  }

  TRandom& Answers;
  TInstantModal Instant;
  checks::TPictureCheck Fresh{Pictures};
  int32_t Totals[5] = {};
  bool ScoreDue = false;
  TStats Stats;
  std::string Faults;
};

// One game session from one seed: the window's random generator takes the
// seed, and so does the stream of events.
class TFuzzDriver {
 public:
  TFuzzDriver(uint32_t seed, TRandom& choices) : W(seed, choices), A(choices) {
    // Start-up paints the table as the window first shows.
    W.show();
  }

  // Runs up to n events; false at the first broken invariant.
  bool Run(long n) {
    for (long i = 0; i < n; ++i)
      if (!Step()) return false;
    return true;
  }

  // The broken invariant and the events that led to it.
  std::string Report() const {
    std::string out = "after event " + std::to_string(W.Stats.Events) + ": " + Failure + "\n";
    out += "last events, oldest first:\n";
    for (const std::string& e : Trace) out += "  " + e + "\n";
    return out;
  }

  const TStats& Stats() const { return W.Stats; }
  TFuzzWin W;

 private:
  enum TKind { Press, Move, Release, Tick, Modal, Stop, NewGame, Level };

  uint32_t Pick(uint32_t n) { return A.Pick(n); }
  bool Chance(uint32_t percent) { return A.Chance(percent); }
  int Between(int lo, int hi) { return A.Between(lo, hi); }
  TPoint AnyPoint() { return A.AnyPoint(); }
  TPoint SlotPoint(uint16_t slot) { return A.SlotPoint(slot); }
  TPoint DropPoint() { return A.DropPoint(W.Game); }
  uint16_t ChooseSlot() { return A.ChooseSlot(W.Game); }

  Qt::MouseButton AnyButton() {
    static constexpr Qt::MouseButton Buttons[] = {Qt::LeftButton, Qt::RightButton,
                                                  Qt::MiddleButton};
    return Buttons[Pick(3)];
  }

  bool Step() {
    const TGame& g = W.Game;
    const uint32_t r = Pick(1000);
    if (!g.Running) {
      if (r < 600) return Do(NewGame);
      if (r < 800) return Do(Level, Chance(80) ? 10 : Between(1, 10));
      if (r < 850) return Do(Stop);
      if (r < 900) return Do(Tick);
      if (r < 950) return Do(Modal);
      return Noise();
    }
    // A round where no card has gone down for a long time is stuck: every
    // card that could go lies under a reserve top. Stop it.
    if (W.Stats.Events - LastLaid > 400 || Pick(6000) == 0) return Do(Stop);
    if (g.Dragging) {
      if (r < 300) {
        const uint32_t where = Pick(10);
        return Do(Move, where < 5 ? DropPoint() : where < 8 ? A.OverPlace(g) : AnyPoint());
      }
      if (r < 620) {
        const Qt::MouseButton b = Chance(80) ? Qt::LeftButton : AnyButton();
        return Chance(75) ? Do(Release, DropPoint(), b) : Do(Release, AnyPoint(), b);
      }
      if (r < 770) return Do(Tick);
      if (r < 850) return Do(Press, AnyPoint(), Qt::RightButton);
      if (r < 870) return Do(Press, AnyPoint(), Qt::MiddleButton);
      // A second left press: a release that never reached the table.
      if (r < 920)
        return Do(Press, Chance(50) ? SlotPoint(ChooseSlot()) : AnyPoint(), Qt::LeftButton);
      if (r < 930) return Do(Modal);
      if (r < 931) return Do(Stop);
      return Noise();
    }
    if (r < 650) return Do(Tick);
    if (r < 950) {
      // Mostly a player who knows the rules: a card that fits, or else a
      // turn of the stock; sometimes any place at all.
      const uint16_t slot = ChooseSlot();
      if (g.Fits(g.OfferedCard(1, slot)) || Chance(25))
        return Do(Press, SlotPoint(slot), Qt::LeftButton);
      return Do(Press, AnyPoint(), Qt::RightButton);
    }
    if (r < 955) return Do(Modal);
    return Noise();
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

  // A menu item acts only as the user can reach it: enabled, in an enabled menu.
  static void Click(QAction* item, QMenu* menu) {
    if (item->isEnabled() && menu->menuAction()->isEnabled()) item->trigger();
  }

  bool Do(TKind kind, int arg = 0) { return Do(kind, {arg, 0}, Qt::NoButton); }
  bool Do(TKind kind, TPoint at, Qt::MouseButton button = Qt::LeftButton) {
    TGame& g = W.Game;
    TStats& s = W.Stats;
    const bool wasRunning = g.Running;
    const bool wasDragging = g.Dragging;
    const uint8_t pending = g.PendingCpuPlayer;
    const int laidBefore = CardsLaid();
    const long dealsBefore = s.Deals;
    Remember(kind, at, button);
    switch (kind) {
      case Press:
        W.TableMouseDown(button, at.x, at.y);
        if (g.Dragging && (!wasDragging || button == Qt::LeftButton)) ++s.PickUps;
        break;
      case Move:
        W.TableMouseMove(at.x, at.y);
        if (pending && wasDragging && !g.PendingCpuPlayer) ++s.DeferredMade;
        break;
      case Release:
        W.TablaeMouseUp(button, at.x, at.y);
        if (wasDragging) ++(CardsLaid() != laidBefore ? s.DropsTaken : s.DropsRefused);
        break;
      case Tick:
        W.CPUMoveTimerTimer();
        break;
      case Modal:
        W.OpenModal();
        break;
      case Stop:
        Click(W.StopGame, W.GameMenu);
        if (wasRunning && !g.Running) {
          ++s.Stops;
          if (wasDragging) ++s.StopsWhileHolding;
        }
        break;
      case NewGame:
        Click(W.NewGame, W.GameMenu);
        if (!wasRunning && g.Running) W.NewGameStarted();
        break;
      case Level:
        Click(W.Level[at.x], W.CPULevel);
        break;
    }
    ++s.Events;
    if (CardsLaid() != laidBefore || s.Deals != dealsBefore) LastLaid = s.Events;

    checks::TFaults f;
    if (!W.Faults.empty()) f.Add(W.Faults);
    checks::TGone gone;
    checks::CheckModel(g, f, &gone);
    if (s.Deals == dealsBefore) checks::CheckNothingReturns(Gone, gone, f);
    Gone = gone;
    checks::CheckWindow(W, f);
    W.Fresh.Check(W, f);
    if (f.Empty()) return true;
    Failure = f.Text;
    return false;
  }

  int CardsLaid() const {
    int n = 0;
    for (int p = 1; p <= 4; ++p) n += W.Game.Players[p].CardsPlayed;
    return n;
  }

  void Remember(TKind kind, TPoint at, Qt::MouseButton button) {
    static constexpr const char* Names[] = {"press", "move", "release",  "tick",
                                            "modal", "stop", "new game", "level"};
    const TGame& g = W.Game;
    std::string e = std::to_string(W.Stats.Events + 1) + " " + Names[kind];
    if (kind == Press || kind == Release)
      e += button == Qt::LeftButton ? " left" : button == Qt::RightButton ? " right" : " middle";
    if (kind == Press || kind == Move || kind == Release)
      e += " at " + std::to_string(at.x) + "," + std::to_string(at.y);
    if (kind == Level) e += " " + std::to_string(at.x);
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
