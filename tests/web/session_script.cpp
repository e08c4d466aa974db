// One scripted session over TSession, built natively and as WebAssembly: the
// same seed and the same inputs must give the same table, byte for byte. It
// prints one line per checkpoint (the table's hash and the game's state) and
// one per thing the front end was told, and fails when a step did not do
// what the script meant it to (a drag that should land bounced, a deferred
// move never came), so an equal output also proves the steps were taken.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/layout.h"
#include "session/session.h"

namespace {

int Checkpoints = 0;

uint64_t Fnv1a(const TBitmap& b) {
  uint64_t h = 14695981039346656037ull;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      for (int shift = 0; shift < 32; shift += 8) {
        h ^= (b.Pixel(x, y) >> shift) & 0xffu;
        h *= 1099511628211ull;
      }
  return h;
}

[[noreturn]] void Fail(const char* what) {
  std::printf("FAILED: %s\n", what);
  std::exit(1);
}

// Dialogs answered at once; the question answered from a list, then No.
class TAnswering : public TFrontEnd {
 public:
  int YesAnswers = 0;
  int RoundsEnded = 0;

  void MenuItemChanged(TMenuId item, bool enabled, bool checked) override {
    std::printf("menu %d %d %d\n", static_cast<int>(item), enabled, checked);
  }
  void StartClock(int intervalMs) override { std::printf("clock start %d\n", intervalMs); }
  void StopClock() override { std::printf("clock stop\n"); }
  TRect MainFrame() override { return {100, 50, 614, 456}; }
  TSize DialogFrame(TDialog dialog) override {
    static constexpr TSize Sizes[] = {{274, 129}, {432, 368}, {253, 206}};
    return Sizes[static_cast<int>(dialog)];
  }
  TClosed ShowAbout(TPoint at) override {
    std::printf("about at %d,%d\n", at.X, at.Y);
    return TClosed::Yes;
  }
  TClosed ShowResults(const TResultsText& t, TPoint at) override {
    ++RoundsEnded;
    std::printf("results at %d,%d winner %s", at.X, at.Y, t.Winner.c_str());
    for (int i = 0; i < 4; ++i)
      std::printf(" |%s|%s|%s|%s", t.Cards[i].c_str(), t.Penalty[i].c_str(), t.Points[i].c_str(),
                  t.TotalPoints[i].c_str());
    std::printf("\n");
    return TClosed::Yes;
  }
  TClosed ShowScore(const TScoreText& t, TPoint at) override {
    std::printf("score at %d,%d %s %s %s %s\n", at.X, at.Y, t.Score[0].c_str(), t.Score[1].c_str(),
                t.Score[2].c_str(), t.Score[3].c_str());
    return TClosed::Yes;
  }
  TClosed AskContinue(const std::string& question) override {
    const bool yes = YesAnswers > 0;
    if (yes) --YesAnswers;
    std::printf("ask \"%s\" -> %s\n", question.c_str(), yes ? "yes" : "no");
    return yes ? TClosed::Yes : TClosed::No;
  }
  void Quit() override { std::printf("quit\n"); }
};

TAnswering Front;

void Checkpoint(TSession& s, const char* name) {
  const TGame& g = s.Game;
  ++Checkpoints;
  std::printf("checkpoint %s %016llx running %d dragging %d piles %d pending %d reserve %d\n", name,
              static_cast<unsigned long long>(Fnv1a(s.TableSurface)), g.Running, g.Dragging,
              g.PileCount, g.PendingCpuPlayer, g.Players[1].ReserveCount);
}

uint16_t SlotWith(const TGame& g, bool fitting) {
  for (uint16_t slot = StockSlot; slot <= Row3Slot; ++slot) {
    const uint16_t card = g.OfferedCard(1, slot);
    if (card != NoCard && g.Fits(card) == fitting) return slot;
  }
  return NoSlot;
}

// Where a card's top-left corner lands on a pile that takes it.
TPos Target(const TGame& g, uint16_t card) {
  if (IsOne(card)) return PilePos[1];
  return PilePos[g.HighestPileFor(card)];
}

// Pick up a slot's card 20, 30 pixels into it, carry it in four steps so
// that its corner reaches `to`, and let go there.
void Drag(TSession& s, uint16_t slot, TPos to, const char* name, bool checkpoints = true) {
  const TPos from = SlotPos[1][slot];
  const int gx = 20, gy = 30;
  s.TableMouseDown(TButton::Left, from.x + gx, from.y + gy);
  if (checkpoints) Checkpoint(s, (std::string(name) + ".down").c_str());
  for (int step = 1; step <= 4; ++step) {
    const int x = from.x + (to.x - from.x) * step / 4 + gx;
    const int y = from.y + (to.y - from.y) * step / 4 + gy;
    s.TableMouseMove(x, y);
    if (checkpoints && step == 2) Checkpoint(s, (std::string(name) + ".carried").c_str());
  }
  s.TablaeMouseUp(TButton::Left, to.x + gx, to.y + gy);
  if (checkpoints) Checkpoint(s, (std::string(name) + ".up").c_str());
}

void TurnStock(TSession& s, const char* name) {
  s.TableMouseDown(TButton::Right, 30, 40);
  s.TablaeMouseUp(TButton::Right, 30, 40);
  Checkpoint(s, name);
}

// A card the human can lay, turning the stock until one shows.
uint16_t FittingSlot(TSession& s) {
  for (int turns = 0; turns < 40; ++turns) {
    if (const uint16_t slot = SlotWith(s.Game, true)) return slot;
    TurnStock(s, "search.turn");
  }
  return NoSlot;
}

}  // namespace

int main() {
  TSession s(Front, 20261217u);
  s.FormPaint();
  Checkpoint(s, "start");
  s.Command(TMenuId::About1);
  s.Command(TMenuId::Level10);
  s.Command(TMenuId::NewGame);
  Checkpoint(s, "deal");

  // A drag that lands on its pile.
  const uint16_t lands = FittingSlot(s);
  if (lands == NoSlot) Fail("no card to lay");
  const uint8_t piles = s.Game.PileCount;
  const uint16_t card = s.Game.OfferedCard(1, lands);
  const uint16_t pile = IsOne(card) ? piles + 1 : s.Game.HighestPileFor(card);
  Drag(s, lands, Target(s.Game, card), "lands");
  if (s.Game.Dragging || s.Game.Piles[pile] != card) Fail("the landing drag did not land");

  // Drags that bounce: onto a pile that does not take the card, and a
  // release far outside the table.
  const uint16_t bounces = SlotWith(s.Game, false);
  if (bounces == NoSlot) Fail("no card that bounces");
  const uint64_t before = Fnv1a(s.TableSurface);
  Drag(s, bounces, PilePos[16], "bounces");
  if (Fnv1a(s.TableSurface) != before) Fail("a bounced card changed the table");
  Drag(s, bounces, {700, 65000}, "outside");
  if (Fnv1a(s.TableSurface) != before) Fail("a card released outside changed the table");

  for (int i = 0; i < 3; ++i) TurnStock(s, "turn");

  // A computer move that falls due during a drag waits for the drag's next
  // move; tried until the move made then lays a card rather than turning a
  // stock, which a computer's place does not show.
  bool laid = false;
  for (int attempt = 0; attempt < 20 && !laid; ++attempt) {
    s.TableMouseDown(TButton::Left, SlotPos[1][ReserveSlot].x + 5, SlotPos[1][ReserveSlot].y + 5);
    for (int ticks = 0; s.Game.PendingCpuPlayer == 0 && ticks < 100; ++ticks) s.CPUMoveTimerTimer();
    if (s.Game.PendingCpuPlayer == 0) Fail("no computer move was deferred");
    Checkpoint(s, "deferred.pending");
    int pilesBefore = 0, pilesAfter = 0;
    for (uint16_t p : s.Game.Piles) pilesBefore += p;
    s.TableMouseMove(200, 200);
    for (uint16_t p : s.Game.Piles) pilesAfter += p;
    if (s.Game.PendingCpuPlayer != 0) Fail("the deferred move was not made");
    Checkpoint(s, "deferred.made");
    s.TablaeMouseUp(TButton::Left, 200, 200);
    Checkpoint(s, "deferred.released");
    laid = pilesAfter != pilesBefore;
  }
  if (!laid) Fail("no deferred move laid a card");

  // Rounds to their end: the human lays what fits, the clock ticks between.
  // Yes to the first question, No to the second.
  Front.YesAnswers = 1;
  int steps = 0;
  while (Front.RoundsEnded < 2 && steps++ < 20000) {
    if (const uint16_t slot = SlotWith(s.Game, true); slot && steps % 3 == 0) {
      const uint16_t c = s.Game.OfferedCard(1, slot);
      Drag(s, slot, Target(s.Game, c), "play", false);
      Checkpoint(s, "play");
    } else {
      s.CPUMoveTimerTimer();
      Checkpoint(s, "tick");
    }
  }
  if (Front.RoundsEnded < 2) Fail("the rounds did not end");
  if (s.Game.Running || s.ClockRunning()) Fail("the game went on after No");
  Checkpoint(s, "game over");
  s.Command(TMenuId::Exit1);
  std::printf("done: %d checkpoints\n", Checkpoints);
  return 0;
}
