#include "sim/simulator.h"

#include <algorithm>
#include <bit>

namespace {
constexpr uint64_t WholeDeck = (uint64_t{1} << 40) - 1;
constexpr uint64_t Bit(uint16_t card) { return uint64_t{1} << (card - 1); }
uint16_t LowestCard(uint64_t cards) { return static_cast<uint16_t>(std::countr_zero(cards) + 1); }
std::string Str(int64_t n) { return std::to_string(n); }
}  // namespace

TSimulator::TSimulator(uint16_t level, THumanSeat human, uint32_t seed, bool check)
    : Rng(seed), HumanPace(seed ^ 0x9e3779b9u), Human(human) {
  View.Game = &Game;
  View.Checking = check;
  View.Ticking = &Rng;
  Game.Create(View, Rng);
  Game.SetLevel(level);
}

TRoundRecord TSimulator::PlayRound() {
  TRoundRecord record;
  if (!Game.Running) {
    // The first round, a game that has ended, or a stall given up the way a
    // player would: stop, and start a new game.
    for (auto& total : View.Totals) total = 0;
    Game.ResetScores();
    Game.NewRound();
    if (View.Checking) View.Check(true);
  }
  View.RoundEnded = false;
  View.DeadEnd = false;
  int64_t dry = 0;
  const uint32_t humanChance = 3u * Game.CpuSlowness;
  auto humanMove = [&] {
    View.Mover = 1;
    View.LaidThisMove = 0;
    Game.CpuMove(1);
    AfterMove(record, dry);
  };
  while (View.Fault.empty()) {
    ++record.Ticks;
    // The human's move and the tick's own come in a random order: whoever
    // moves first in a tick takes the pile the other wanted.
    bool humanMoves = false;
    bool humanFirst = false;
    if (Human == THumanSeat::Cpu) {
      ++PaceDraws;
      humanMoves = HumanPace.Random(humanChance) == 0;
      if (humanMoves) {
        ++PaceDraws;
        humanFirst = HumanPace.Random(2) == 0;
      }
    }
    if (humanMoves && humanFirst) {
      humanMove();
      if (View.RoundEnded || !View.Fault.empty()) break;
    }
    View.Mover = 0;  // the tick's own seat, drawn inside TimerTick
    View.LaidThisMove = 0;
    Rng.SinceTick = 0;
    const bool dead = View.DeadNow;
    Game.TimerTick();
    if (View.DeadEnd) {
      // Whether the table really was dead, CheckResults has checked.
      record.DeadEnded = true;
      AfterRoundEnd();
      break;
    }
    if (View.Checking && dead) View.Fail("the tick played on at a dead table");
    // The tick's second draw is its chance; 0 means the seat moved.
    if (Rng.SinceTick >= 2 && Rng.First[1] == 0) {
      AfterMove(record, dry);
      if (View.RoundEnded) break;
    } else if (Rng.SinceTick != 2 || View.LaidThisMove != 0) {
      View.Fail("a tick without a move drew " + Str(Rng.SinceTick) + " numbers and laid " +
                Str(View.LaidThisMove) + " cards");
    }
    if (humanMoves && !humanFirst && View.Fault.empty()) {
      humanMove();
      if (View.RoundEnded || !View.Fault.empty()) break;
    }
    if (dry >= StallMoves) {
      record.Dead = TableDead();
      Game.Running = 0;
      break;
    }
  }
  record.Finished = View.RoundEnded;
  if (record.Finished) {
    record.Winner = View.Winner;
    for (uint16_t p = 1; p <= 4; ++p) record.Points[p] = View.Points[p];
  }
  return record;
}

void TSimulator::AfterMove(TRoundRecord& record, int64_t& dry) {
  ++record.Moves;
  ++TotalMoves;
  record.Laid += View.LaidThisMove;
  dry = View.LaidThisMove != 0 ? 0 : dry + 1;
  if (dry > record.LongestDry) record.LongestDry = dry;
  if (TotalMoves == CorruptAt) Game.Players[1].Row[1] = Game.Players[1].Row[2];

  if (View.LaidThisMove > 1) View.Fail(Str(View.LaidThisMove) + " cards laid in one move");
  if (Game.PendingCpuPlayer != 0) View.Fail("a deferred move outlived CpuMove");
  if (View.RoundEnded) {
    AfterRoundEnd();
  } else if (View.Checking && Game.Running) {
    View.Check(true);
  }
  if (!View.Fault.empty())
    View.Fault +=
        " (after move " + Str(TotalMoves) + ", tick " + Str(record.Ticks) + " of the round)";
}

void TSimulator::AfterRoundEnd() {
  int32_t best = View.Totals[1];
  for (uint16_t p = 2; p <= 4; ++p) best = std::max(best, View.Totals[p]);
  const bool over = best >= int32_t{TGame::GameEndTotal};
  if (View.ScoreShown != over || Game.GameOver != over || Game.Running == over)
    View.Fail("after a round with a best total of " + Str(best) + ": score shown " +
              Str(View.ScoreShown) + ", game over " + Str(Game.GameOver) + ", running " +
              Str(Game.Running));
  View.ScoreShown = false;
  // The next round's deal, and whether it is dead from the start.
  if (View.Checking && Game.Running) View.Check(true);
}

bool TSimulator::TableDead() const {
  // An idle human's cards are out of reach: a round that waits for them is
  // dead for the seats that play.
  for (uint16_t p = Human == THumanSeat::Idle ? 2 : 1; p <= 4; ++p) {
    const TPlayer& player = Game.Players[p];
    // Every stock card comes up sooner or later, shuffled into a place that
    // a turn shows; cards below the reserve top must wait for it.
    for (int i = 1; i <= player.StockCount; ++i)
      if (Game.Fits(player.Stock[i])) return false;
    for (uint16_t slot = ReserveSlot; slot <= Row3Slot; ++slot)
      if (Game.Fits(Game.OfferedCard(p, slot))) return false;
  }
  return true;
}

uint16_t TSimulator::TCheckingView::MoverNow() const {
  // TimerTick draws its seat first, before any move can lay a card.
  return Mover != 0 ? Mover : static_cast<uint16_t>(Ticking->First[0] + 2);
}

void TSimulator::TCheckingView::Redraw() {
  // A deal repaints with the round running: a fresh account begins.
  if (!Game->Running) return;
  for (auto& laid : LaidBy) laid = 0;
  for (auto& top : Tops) top = NoCard;
  Started = 0;
}

void TSimulator::TCheckingView::DrawSlot(uint16_t player, uint16_t slot, uint16_t card) {
  if (player != MoverNow() || card != Game->ShownCard(player, slot))
    Fail("seat " + Str(MoverNow()) + " drew card " + Str(card) + " at " + Str(player) + "/" +
         Str(slot) + ", which shows " + Str(Game->ShownCard(player, slot)));
}

void TSimulator::TCheckingView::DrawPile(uint16_t pile, uint16_t card) {
  ++LaidThisMove;
  const uint16_t mover = MoverNow();
  if (pile < 1 || pile > 16) return Fail("pile " + Str(pile) + " drawn");
  const uint16_t top = Tops[pile];
  // A closed pile is drawn as its back; the card laid is the ten after the
  // pile's previous top.
  const uint16_t laid = card == ClosedPile ? static_cast<uint16_t>(top + 1) : card;
  const bool follows = IsOne(laid) ? pile == Started + 1 && top == NoCard
                                   : top != NoCard && top != ClosedPile && laid == top + 1;
  if (laid < 1 || laid > 40 || !follows || (card == ClosedPile) != IsTen(laid))
    return Fail("card " + Str(card) + " drawn on pile " + Str(pile) + ", whose top was " +
                Str(top));
  if (LaidBy[mover] & Bit(laid))
    return Fail("seat " + Str(mover) + " laid card " + Str(laid) + " twice");
  LaidBy[mover] |= Bit(laid);
  if (IsOne(laid)) ++Started;
  Tops[pile] = IsTen(laid) ? ClosedPile : laid;
}

void TSimulator::TCheckingView::RoundOver(uint16_t winner) {
  CheckResults(winner);
  if (Game->GameOver) ScoreShown = true;
  Game->Continue(true);
}

void TSimulator::TCheckingView::CheckResults(uint16_t winner) {
  RoundEnded = true;
  Winner = winner;
  // A tick draws its seat before any move, so results shown before that draw
  // come from the tick's dead-table test.
  DeadEnd = Mover == 0 && Ticking->SinceTick == 0;
  for (uint16_t p = 1; p <= 4; ++p) {
    const TPlayer& player = Game->Players[p];
    Points[p] = std::popcount(LaidBy[p]) - 2 * int32_t{player.ReserveCount};
    if (Checking && (player.Penalty != player.ReserveCount || player.Points != Points[p] ||
                     player.TotalPoints != Totals[p] + Points[p]))
      Fail("seat " + Str(p) + " scored " + Str(player.Points) + " with a total of " +
           Str(player.TotalPoints) + "; laid and kept give " + Str(Points[p]) + " and " +
           Str(Totals[p] + Points[p]));
    Totals[p] += Points[p];
  }
  if (!Checking) return;
  if (DeadEnd) {
    // The seat with the fewest reserve cards left, the first of equals.
    uint16_t fewest = 1;
    for (uint16_t p = 2; p <= 4; ++p)
      fewest = Game->Players[p].ReserveCount < Game->Players[fewest].ReserveCount ? p : fewest;
    if (!DeadNow) Fail("a tick ended a round whose table was not dead");
    if (winner != fewest) Fail("seat " + Str(winner) + " won a dead table, not " + Str(fewest));
  } else {
    if (winner != MoverNow())
      Fail("seat " + Str(winner) + " won on seat " + Str(MoverNow()) + "'s move");
    if (Game->Players[winner].ReserveCount != 0) Fail("the winner's reserve is not empty");
  }
  if (Game->Running) Fail("results shown with the round running");
  Check(false);
}

void TSimulator::TCheckingView::Check(bool running) {
  uint64_t offered = 0;  // every card a seat can ever offer
  for (uint16_t p = 1; p <= 4 && Fault.empty(); ++p) {
    const TPlayer& player = Game->Players[p];
    // Built only on a fault: a string per check would cost more than the check.
    auto seat = [p] { return "seat " + Str(p) + ": "; };
    if (player.StockCount > 27 || player.ReserveCount > 10)
      return Fail(seat() + "stock count " + Str(player.StockCount) + ", reserve count " +
                  Str(player.ReserveCount));
    uint64_t held = 0;
    uint64_t twice = 0;
    bool range = true;
    auto hold = [&](uint16_t card) {
      if (card < 1 || card > 40) {
        range = false;
        return;
      }
      twice |= held & Bit(card);
      held |= Bit(card);
    };
    for (int i = 1; i <= player.StockCount; ++i) hold(player.Stock[i]);
    for (int i = 1; i <= player.ReserveCount; ++i) hold(player.Reserve[i]);
    for (int i = 1; i <= 3; ++i) hold(player.Row[i]);
    if (!range) return Fail(seat() + "a place holds no card or a card beyond 40");
    // Its whole live stock comes up in time; a reserve card under the top
    // waits for the top.
    for (int i = 1; i <= player.StockCount; ++i) offered |= Bit(player.Stock[i]);
    for (int i = 1; i <= 3; ++i) offered |= Bit(player.Row[i]);
    if (player.ReserveCount != 0) offered |= Bit(player.Reserve[player.ReserveCount]);
    if (twice) return Fail(seat() + "card " + Str(LowestCard(twice)) + " is in two places");
    if (held & LaidBy[p])
      return Fail(seat() + "card " + Str(LowestCard(held & LaidBy[p])) +
                  " is both in hand and on a pile");
    if ((held | LaidBy[p]) != WholeDeck)
      return Fail(seat() + "card " + Str(LowestCard(~(held | LaidBy[p]) & WholeDeck)) +
                  " is nowhere");
    if (player.CardsPlayed != std::popcount(LaidBy[p]))
      return Fail(seat() + "counts " + Str(player.CardsPlayed) + " cards played, laid " +
                  Str(std::popcount(LaidBy[p])));
    if (player.StockCount >= 1 && (player.StockPos < 1 || player.StockPos > player.StockCount))
      return Fail(seat() + "stock position " + Str(player.StockPos) + " of " +
                  Str(player.StockCount));
    if (running && player.ReserveCount == 0) return Fail(seat() + "reserve empty in play");
  }
  if (Game->PileCount != Started)
    return Fail("pile count " + Str(Game->PileCount) + ", piles started " + Str(Started));
  for (uint16_t i = 1; i <= 16; ++i)
    if (Game->Piles[i] != Tops[i])
      return Fail("pile " + Str(i) + " holds " + Str(Game->Piles[i]) + ", laid " + Str(Tops[i]));
  if (!running) return;
  // What the piles take, from this view's own record of what was laid.
  uint64_t wanted = Bit(1) | Bit(11) | Bit(21) | Bit(31);
  for (uint16_t i = 1; i <= 16; ++i)
    if (Tops[i] != NoCard && Tops[i] != ClosedPile)
      wanted |= Bit(static_cast<uint16_t>(Tops[i] + 1));
  DeadNow = (offered & wanted) == 0;
}

void TSimulator::TCheckingView::Fail(const std::string& what) {
  if (Fault.empty()) Fault = what;
}
