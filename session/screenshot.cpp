// Renders a round in play to a PNG file, for the pictures in the documents:
//   quorvane-screenshot FILE [SEED [TICKS]]
// The session is driven as a player would drive it, from a fixed seed, so
// the same pictures and rules give the same file: a deal at level 10, the
// computers' clock ticking, the human laying what fits now and then, and at
// the end one card carried half-way to its pile. Qt only encodes the PNG.
#include <QImage>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/layout.h"
#include "session/session.h"

namespace {

// No dialog may come: the picture is of a round still running.
class TQuietFrontEnd : public TFrontEnd {
 public:
  bool RoundEnded = false;

  void MenuItemChanged(TMenuId, bool, bool) override {}
  void StartClock(int) override {}
  void StopClock() override {}
  TRect MainFrame() override { return {0, 0, TableWidth, TableHeight}; }
  TSize DialogFrame(TDialog) override { return {100, 100}; }
  TClosed ShowAbout(TPoint) override { return TClosed::Yes; }
  TClosed ShowResults(const TResultsText&, TPoint) override {
    RoundEnded = true;
    return TClosed::Yes;
  }
  TClosed ShowScore(const TScoreText&, TPoint) override {
    RoundEnded = true;
    return TClosed::Yes;
  }
  TClosed AskContinue(const std::string&) override { return TClosed::No; }
  void Quit() override {}
};

// A place of the human's whose card fits a pile, the stock last: a card
// lifted from the stock leaves a back in its place.
uint16_t FittingSlot(const TGame& g) {
  for (uint16_t slot : {ReserveSlot, Row1Slot, Row2Slot, Row3Slot, StockSlot}) {
    const uint16_t card = g.OfferedCard(1, slot);
    if (card != NoCard && g.Fits(card)) return slot;
  }
  return NoSlot;
}

// Where a card's top-left corner goes to land on a pile that takes it.
TPos Target(const TGame& g, uint16_t card) {
  return IsOne(card) ? PilePos[1] : PilePos[g.HighestPileFor(card)];
}

// Picks up the slot's card and carries it `steps` quarters of the way to
// its pile; four quarters lay it.
void Carry(TSession& s, uint16_t slot, int steps) {
  const TPos from = SlotPos[1][slot];
  const TPos to = Target(s.Game, s.Game.OfferedCard(1, slot));
  const int gx = 20, gy = 30;
  s.TableMouseDown(TButton::Left, from.x + gx, from.y + gy);
  for (int step = 1; step <= steps; ++step)
    s.TableMouseMove(from.x + (to.x - from.x) * step / 4 + gx,
                     from.y + (to.y - from.y) * step / 4 + gy);
  if (steps == 4) s.TablaeMouseUp(TButton::Left, to.x + gx, to.y + gy);
}

QImage ToImage(const TBitmap& b) {
  QImage image(b.Width(), b.Height(), QImage::Format_RGB32);
  for (int y = 0; y < b.Height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < b.Width(); ++x) row[x] = b.Pixel(x, y);
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: quorvane-screenshot FILE [SEED [TICKS]]\n");
    return 2;
  }
  const uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 7u;
  TQuietFrontEnd front;
  TSession s(front, seed);
  s.Command(TMenuId::Level10);
  s.Command(TMenuId::NewGame);

  // Most of a round at level 10: the middle full of piles of every height,
  // a few closed, and nobody's reserve empty yet. Another seed may end its
  // round sooner, which the check below reports.
  int laid = 0;
  const int ticks = argc > 3 ? std::atoi(argv[3]) : 140;
  for (int tick = 0; tick < ticks && !front.RoundEnded; ++tick) {
    if (const uint16_t slot = FittingSlot(s.Game); slot && tick % 3 == 0) {
      Carry(s, slot, 4);
      ++laid;
    } else if (tick % 5 == 4) {
      s.TableMouseDown(TButton::Right, SlotPos[1][StockSlot].x + 20, SlotPos[1][StockSlot].y + 30);
      s.TablaeMouseUp(TButton::Right, SlotPos[1][StockSlot].x + 20, SlotPos[1][StockSlot].y + 30);
    }
    s.CPUMoveTimerTimer();
  }
  uint16_t held = NoSlot;
  for (int turns = 0; turns < 40 && !front.RoundEnded && !held; ++turns) {
    held = FittingSlot(s.Game);
    if (!held) {
      s.TableMouseDown(TButton::Right, SlotPos[1][StockSlot].x + 20, SlotPos[1][StockSlot].y + 30);
      s.TablaeMouseUp(TButton::Right, SlotPos[1][StockSlot].x + 20, SlotPos[1][StockSlot].y + 30);
    }
  }
  if (front.RoundEnded || !s.Game.Running || !held) {
    std::fprintf(stderr, "quorvane-screenshot: seed %u gives no round in play to show\n", seed);
    return 1;
  }
  Carry(s, held, 2);

  if (!ToImage(s.TableSurface).save(QString::fromLocal8Bit(argv[1]), "PNG", 0)) {
    std::fprintf(stderr, "quorvane-screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: seed %u, %d piles, %d cards laid by you, one carried\n", argv[1], seed,
              s.Game.PileCount, laid);
  return 0;
}
