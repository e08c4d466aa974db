#include "game/game.h"

#include <utility>

#include "game/random.h"

namespace {
constexpr uint16_t HumanPlayer = 1;
constexpr uint16_t LastPlayer = 4;
constexpr uint16_t ComputerPlayers = 3;

constexpr uint16_t RowIndex(uint16_t slot) { return static_cast<uint16_t>(slot - Row1Slot + 1); }

// A set of cards as a 64-bit mask, bit c for card index c (0 to 41).
constexpr uint64_t CardBit(uint32_t card) { return uint64_t{1} << card; }
constexpr uint64_t OneBits = CardBit(1) | CardBit(11) | CardBit(21) | CardBit(31);
}  // namespace

void TGame::Create(TGameView& view, TRandom& random) {
  View = &view;
  Rng = &random;
  for (auto& pile : Piles) pile = NoCard;
  PileCount = 0;
  Dragging = 0;
  DragX = 0;
  DragY = 0;
  GrabX = 0;
  GrabY = 0;
  DragCard = NoCard;
  DragSource = NoSlot;
  Rounds = 0;
  GameOver = 0;
  AwaitingAnswer = 0;
  Running = 0;
  PendingCpuPlayer = 0;
  CpuSlowness = Levels;  // level 1, the slowest
  Players[HumanPlayer].Create(0, random);
  for (uint16_t p = HumanPlayer + 1; p <= LastPlayer; ++p) Players[p].Create(1, random);
}

void TGame::ResetScores() {
  Rounds = 0;
  GameOver = 0;
  AwaitingAnswer = 0;
  for (uint16_t p = 1; p <= LastPlayer; ++p) {
    TPlayer& player = Players[p];
    player.CardsPlayed = 0;
    player.Penalty = 0;
    player.Points = 0;
    player.TotalPoints = 0;
  }
}

void TGame::NewRound() {
  for (uint16_t p = 1; p <= LastPlayer; ++p) Players[p].Deal();
  for (auto& pile : Piles) pile = NoCard;
  PileCount = 0;
  Running = 1;
  Dragging = 0;
  PendingCpuPlayer = 0;
  View->Redraw();
}

void TGame::EndRound(uint16_t winner) {
  // Stopped first: ticks that come before the answer find the round over.
  Running = 0;
  Rounds = static_cast<uint8_t>(Rounds + 1);
  View->Redraw();
  for (uint16_t p = 1; p <= LastPlayer; ++p) {
    TPlayer& player = Players[p];
    player.Penalty = player.ReserveCount;
    player.Points = int32_t{player.CardsPlayed} - 2 * int32_t{player.Penalty};
    player.TotalPoints += player.Points;
    if (player.TotalPoints >= int32_t{GameEndTotal}) GameOver = 1;
  }
  AwaitingAnswer = 1;
  // The view may answer before it returns; nothing may follow this call.
  View->RoundOver(winner);
}

void TGame::Continue(bool yes) {
  if (!AwaitingAnswer) return;
  AwaitingAnswer = 0;
  if (yes && !GameOver) return NewRound();
  GameOver = 1;
  View->SetMenuEnabled(TMenuItem::CPULevel, true);
  View->SetMenuEnabled(TMenuItem::HelpMenu, true);
  View->SetMenuEnabled(TMenuItem::NewGame, true);
  View->SetMenuEnabled(TMenuItem::StopGame, false);
}

void TGame::StartPile(uint16_t player, uint16_t card) {
  PileCount = static_cast<uint8_t>(PileCount + 1);
  Piles[PileCount] = card;
  View->DrawPile(PileCount, card);
  Players[player].CardsPlayed = static_cast<uint8_t>(Players[player].CardsPlayed + 1);
}

void TGame::AddToPile(uint16_t player, uint16_t card, uint16_t pile) {
  // A ten closes its pile; storing 41 instead of the ten also keeps the next
  // colour's one from passing as its successor.
  Piles[pile] = IsTen(card) ? ClosedPile : card;
  View->DrawPile(pile, Piles[pile]);
  Players[player].CardsPlayed = static_cast<uint8_t>(Players[player].CardsPlayed + 1);
}

void TGame::CpuMove(uint16_t player) {
  TPlayer& mover = Players[player];
  // Later candidates override earlier ones, so the preference runs from
  // Row[1] down to the stock card.
  static constexpr uint16_t Candidates[] = {StockSlot, ReserveSlot, Row3Slot, Row2Slot, Row1Slot};
  uint16_t slot = NoSlot;
  uint16_t card = NoCard;
  for (const uint16_t candidate : Candidates) {
    const uint16_t offered = OfferedCard(player, candidate);
    if (offered != NoCard && Fits(offered)) {
      slot = candidate;
      card = offered;
    }
  }

  if (slot == NoSlot) {
    mover.TurnStock();
  } else {
    Play(player, slot, IsOne(card) ? 0 : HighestPileFor(card));
  }
  PendingCpuPlayer = 0;
}

void TGame::Play(uint16_t player, uint16_t slot, uint16_t pile) {
  const uint16_t card = OfferedCard(player, slot);
  TakeFromSlot(player, slot);
  // A computer's stock place shows its back whatever the stock holds, so
  // its stock move draws nothing there; a person's shows the next card.
  if (slot == StockSlot) {
    if (!Players[player].IsComputer)
      View->DrawSlot(player, StockSlot, ShownCard(player, StockSlot));
  } else {
    if (slot >= Row1Slot) View->DrawSlot(player, slot, ShownCard(player, slot));
    View->DrawSlot(player, ReserveSlot, ShownCard(player, ReserveSlot));
  }
  if (IsOne(card)) {
    StartPile(player, card);
  } else {
    AddToPile(player, card, pile);
  }
  CheckRoundEnd(player);
}

void TGame::TimerTick() {
  if (!Running) return;
  // Checked before the draws, so a round that can still end sees exactly the
  // draws and moves it always did.
  if (TableIsDead()) {
    EndRound(DeadTableWinner());
    // A move deferred on the dead table could only have turned a stock.
    PendingCpuPlayer = 0;
    return;
  }
  const auto player = static_cast<uint16_t>(Rng->Random(ComputerPlayers) + 2);
  // Both numbers are drawn on every tick; a seat a person plays just lets
  // its move pass.
  if (Rng->Random(CpuSlowness) == 0 && Players[player].IsComputer) ComputerMoveDue(player);
  // On one screen seat 1 is the human's, so the draw above never names it.
  // At a table where the computer plays it, it gets a draw of its own at the
  // odds each of the others has.
  if (Running && Players[HumanPlayer].IsComputer &&
      Rng->Random(ComputerPlayers * uint32_t{CpuSlowness}) == 0) {
    ComputerMoveDue(HumanPlayer);
  }
}

void TGame::ComputerMoveDue(uint16_t player) {
  if (Dragging) {
    // Nothing may be drawn under the held card; the drag's next pointer move
    // makes this move. Only the latest one is kept.
    PendingCpuPlayer = static_cast<uint8_t>(player);
    return;
  }
  CpuMove(player);
}

bool TGame::TableIsDead() const {
  // The cards Fits accepts. Every one: with sixteen ones in a round, a held
  // one always finds a free pile place. Each pile's successor: an unstarted
  // pile's is a one anyway, and a closed pile takes nothing. Bit 0, no card,
  // stays clear, so an empty place never counts as a card that fits.
  uint64_t wanted = OneBits;
  for (uint16_t pile = 1; pile <= PileSlots; ++pile)
    if (Piles[pile] != ClosedPile) wanted |= CardBit(Piles[pile] + 1u);
  // The cards on show first, as they are the likeliest to fit and most ticks
  // need look no further. A reserve card under the top stays out of reach,
  // since the top itself fits nowhere.
  for (uint16_t p = 1; p <= LastPlayer; ++p) {
    const TPlayer& player = Players[p];
    const uint64_t shown = CardBit(OfferedCard(p, StockSlot)) |
                           CardBit(OfferedCard(p, ReserveSlot)) | CardBit(player.Row[1]) |
                           CardBit(player.Row[2]) | CardBit(player.Row[3]);
    if (shown & wanted) return false;
  }
  // Every stock card comes up in time: turns show every third place, and each
  // reshuffle can bring any card to the first.
  for (uint16_t p = 1; p <= LastPlayer; ++p) {
    const TPlayer& player = Players[p];
    uint64_t stock = 0;
    for (uint16_t i = 1; i <= player.StockCount; ++i) stock |= CardBit(player.Stock[i]);
    if (stock & wanted) return false;
  }
  return true;
}

uint16_t TGame::DeadTableWinner() const {
  uint16_t winner = HumanPlayer;
  for (uint16_t p = HumanPlayer + 1; p <= LastPlayer; ++p)
    if (Players[p].ReserveCount < Players[winner].ReserveCount) winner = p;
  return winner;
}

void TGame::SetLevel(uint16_t level) { CpuSlowness = static_cast<uint8_t>(Levels + 1 - level); }

uint16_t TGame::OfferedCard(uint16_t player, uint16_t slot) const {
  const TPlayer& p = Players[player];
  switch (slot) {
    case StockSlot:
      // An empty stock still has Stock[1] set to the card it gave last, which
      // already lies on a pile.
      return p.StockCount == 0 ? NoCard : p.Stock[p.StockPos];
    case ReserveSlot:
      return p.ReserveCount == 0 ? NoCard : p.Reserve[p.ReserveCount];
    case Row1Slot:
    case Row2Slot:
    case Row3Slot:
      return p.Row[RowIndex(slot)];
    default:
      return NoCard;
  }
}

uint16_t TGame::ShownCard(uint16_t player, uint16_t slot) const {
  const TPlayer& p = Players[player];
  if (slot == StockSlot && p.IsComputer) return ClosedPile;
  return OfferedCard(player, slot);
}

uint16_t TGame::ShownUnderHeldCard() const {
  const TPlayer& human = Players[HumanPlayer];
  switch (DragSource) {
    case StockSlot:
      return ClosedPile;
    case ReserveSlot:
      return human.ReserveCount >= 2 ? human.Reserve[human.ReserveCount - 1] : NoCard;
    default:
      return NoCard;
  }
}

bool TGame::Fits(uint16_t card) const {
  if (card == NoCard || card >= ClosedPile) return false;
  return IsOne(card) || HighestPileFor(card) != 0;
}

uint16_t TGame::HighestPileFor(uint16_t card) const {
  // Ones start their own pile; without this test a one would match every
  // pile not yet started.
  if (card == NoCard || IsOne(card)) return 0;
  for (uint16_t pile = PileSlots; pile >= 1; --pile) {
    if (FitsOn(card, pile)) return pile;
  }
  return 0;
}

void TGame::TakeFromSlot(uint16_t player, uint16_t slot) {
  TPlayer& p = Players[player];
  // Nothing is offered from a used-up stock or reserve, so nothing can be
  // taken; without this a count would wrap round to 255.
  if ((slot == StockSlot && p.StockCount == 0) || (slot != StockSlot && p.ReserveCount == 0)) {
    return;
  }
  switch (slot) {
    case StockSlot:
      // Park the card just above the new count, leaving the rest in place.
      std::swap(p.Stock[p.StockPos], p.Stock[p.StockCount]);
      p.StockCount = static_cast<uint8_t>(p.StockCount - 1);
      p.TurnStock();
      break;
    case ReserveSlot:
      p.ReserveCount = static_cast<uint8_t>(p.ReserveCount - 1);
      break;
    case Row1Slot:
    case Row2Slot:
    case Row3Slot:
      p.Row[RowIndex(slot)] = p.Reserve[p.ReserveCount];
      p.ReserveCount = static_cast<uint8_t>(p.ReserveCount - 1);
      break;
    default:
      break;
  }
}

void TGame::CheckRoundEnd(uint16_t player) {
  if (Players[player].ReserveCount == 0) EndRound(player);
}

int32_t TGame::FinalScore(uint16_t player) const {
  return Players[player].TotalPoints - 100 * int32_t{Rounds} + 2000;
}
