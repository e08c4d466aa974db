// Sessions seated at one table, each with its own front end, played by their
// own mouse and menu calls: every frame between them and the table goes
// through the codec, in process. After every message the server holds every
// card once, and each session's picture is what its seat is shown, drawn
// exactly as a full repaint of it would draw it.
#include "seat/online_seat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "display/layout.h"
#include "online/seat_view.h"
#include "session/session.h"
#include "session/speech.h"
#include "tests/online/harness.h"
#include "tests/online/ledger.h"

namespace {

using namespace online;
using testing_online::TCountingTokens;
using testing_online::TScriptRandom;

class TSeatFront : public TFrontEnd {
 public:
  void MenuItemChanged(TMenuId, bool, bool) override {}
  void StartClock(int) override { ++ClockStarts; }
  void StopClock() override {}
  TRect MainFrame() override { return {0, 0, 620, 466}; }
  TSize DialogFrame(TDialog) override { return {300, 200}; }
  TClosed ShowAbout(TPoint) override { return TClosed::Yes; }
  TClosed ShowResults(const TResultsText& text, TPoint) override {
    Results.push_back(text);
    return Later ? TClosed::Open : TClosed::Yes;
  }
  TClosed ShowScore(const TScoreText& text, TPoint) override {
    Scores.push_back(text);
    return TClosed::Yes;
  }
  TClosed AskContinue(const std::string& question) override {
    Questions.push_back(question);
    return Answer ? TClosed::Yes : TClosed::No;
  }
  void Quit() override {}
  void TableChanged() override { ++Changes; }
  void Announce(const std::string& text) override { Said.push_back(text); }

  int ClockStarts = 0;
  int Changes = 0;
  bool Answer = true;
  bool Later = false;  // Results stay open until the test closes them
  std::vector<TResultsText> Results;
  std::vector<TScoreText> Scores;
  std::vector<std::string> Questions;
  std::vector<std::string> Said;
};

// One person at the table: a front end, a session, its seat, and the frames
// it has sent that the table has not read yet.
struct TPerson {
  TPerson(std::string name, uint32_t seed)
      : Name(std::move(name)), Session(Front, seed), Display(Repaint, Session.Pictures) {}
  std::string Name;
  TSeatFront Front;
  TSession Session;
  std::unique_ptr<TOnlineSeat> Online;
  server::TConn Conn = 0;
  std::deque<std::vector<uint8_t>> Outgoing;
  // A full repaint of the session's picture, to hold its screen against.
  TBitmap Repaint{TableWidth, TableHeight};
  TTableDisplay Display;
};

TPoint Centre(TPos place) { return {place.x + CardWidth / 2, place.y + CardHeight / 2}; }

class OnlineSeat : public ::testing::Test {
 protected:
  TPerson& Sit(const std::string& name) {
    People.push_back(std::make_unique<TPerson>(name, 77 + static_cast<uint32_t>(People.size())));
    TPerson& p = *People.back();
    Connect(p);
    EXPECT_TRUE(p.Online->Join(name));
    Pump();
    return p;
  }
  // A new socket for `p`, whose table client lives on.
  void Connect(TPerson& p) {
    p.Conn = NextConn++;
    Table.Open(p.Conn, Now);
    if (!p.Online)
      p.Online = std::make_unique<TOnlineSeat>(
          p.Session, [&p](const std::vector<uint8_t>& frame) { p.Outgoing.push_back(frame); });
  }
  void Drop(TPerson& p) {
    Table.Closed(p.Conn, Now);
    p.Conn = 0;
    p.Online->Lost();
    Dispatch();
  }

  // Hands `p`'s frames to the table, and the table's answers to everyone.
  void Deliver(TPerson& p) {
    while (!p.Outgoing.empty()) {
      const std::vector<uint8_t> frame = std::move(p.Outgoing.front());
      p.Outgoing.pop_front();
      if (p.Conn == 0) continue;
      Table.Receive(p.Conn, frame, Now);
      Dispatch();
    }
  }
  // Until nobody has anything left to say.
  void Pump() {
    for (bool more = true; more;) {
      more = false;
      for (auto& p : People) {
        more = more || !p->Outgoing.empty();
        Deliver(*p);
      }
    }
  }
  void Advance(int64_t ms) {
    Now += ms;
    Table.Tick(Now);
    Dispatch();
    Pump();
  }
  void Dispatch() {
    const server::TOutbox out = Table.TakeOutbox();
    for (const server::TSend& send : out.Sends) {
      TPerson& p = Of(send.Conn);
      ASSERT_TRUE(p.Online->Receive(send.Bytes.data(), send.Bytes.size()));
      if (Table.Deal() > 0) {
        ASSERT_EQ(Ledger.Check(Table.Game()), "");
      }
      CheckScreen(p);
    }
    for (const server::TCloseConn& close : out.Closes) {
      TPerson& p = Of(close.Conn);
      p.Conn = 0;
      p.Online->Lost();
    }
  }
  TPerson& Of(server::TConn conn) {
    for (auto& p : People)
      if (p->Conn == conn) return *p;
    ADD_FAILURE() << "no person on connection " << conn;
    return *People.front();
  }

  // The session's picture holds what its table client shows, and its screen
  // is that picture as a full repaint draws it.
  static void CheckScreen(TPerson& p) {
    const TView shown = p.Online->Shown();
    const TGame& g = p.Session.Game;
    ASSERT_EQ(g.Running != 0, shown.Phase == TPhase::Running);
    if (g.Running) {
      for (uint16_t place = 1; place <= 4; ++place)
        for (uint16_t slot = StockSlot; slot <= Row3Slot; ++slot)
          ASSERT_EQ(g.ShownCard(place, slot), shown.Places[place - 1][slot - 1])
              << p.Name << " place " << place << " slot " << slot;
      for (uint16_t pile = 1; pile <= 16; ++pile) ASSERT_EQ(g.Piles[pile], shown.Piles[pile - 1]);
    }
    p.Display.Redraw(g);
    ASSERT_TRUE(p.Repaint == p.Session.TableSurface) << p.Name << "'s screen";
  }
  // With nothing in flight, every seat is shown the server's table.
  void CheckSettled() {
    for (auto& p : People) {
      if (p->Conn == 0) continue;
      const TView shown = p->Online->Shown();
      EXPECT_EQ(shown,
                SeatView(Table.Game(), p->Online->Seat(), Table.Phase(), Table.Deal(), shown.Ack))
          << p->Name;
    }
  }

  // The session's own mouse: a left drag from a place of its own to a pile.
  static void DragTo(TPerson& p, uint16_t slot, uint16_t pile) {
    const TPoint from = Centre(SlotPos[1][slot]), to = Centre(PilePos[pile]);
    p.Session.TableMouseDown(TButton::Left, from.X, from.Y);
    p.Session.TableMouseMove(to.X, to.Y);
    p.Session.TablaeMouseUp(TButton::Left, to.X, to.Y);
  }
  static void TurnStock(TPerson& p) {
    const TPoint at = Centre(SlotPos[1][StockSlot]);
    p.Session.TableMouseDown(TButton::Right, at.X, at.Y);
    p.Session.TablaeMouseUp(TButton::Right, at.X, at.Y);
  }
  // A card that fits on the player's screen is laid; else the stock turns.
  static void Move(TPerson& p) {
    const TGame& g = p.Session.Game;
    if (!g.Running) return;
    for (uint16_t slot = StockSlot; slot <= Row3Slot; ++slot) {
      const uint16_t card = g.OfferedCard(1, slot);
      if (card == NoCard || card == ClosedPile) continue;
      const uint16_t pile =
          IsOne(card) ? (g.PileCount < 16 ? g.PileCount + 1 : 0) : g.HighestPileFor(card);
      if (pile != 0) return DragTo(p, slot, pile);
    }
    TurnStock(p);
  }

  void PlayAGame(std::vector<std::string> names) {
    for (const std::string& name : names) {
      const uint8_t seat = Sit(name).Online->Seat();
      ASSERT_EQ(seat, People.size());
    }
    TPerson& host = *People.front();
    host.Session.Command(LevelItem(10));
    host.Session.Command(TMenuId::NewGame);
    Pump();
    ASSERT_EQ(Table.Phase(), TPhase::Running);
    const size_t n = People.size();
    for (int step = 0; step < 200000 && host.Front.Scores.empty(); ++step) {
      // One person acts every 50 ms, each under the table's limit.
      Move(*People[static_cast<size_t>(step) % n]);
      Advance(50);
      if (step % 40 == 0) CheckSettled();
    }
    const size_t rounds = host.Front.Results.size();
    ASSERT_GE(rounds, 2u);
    names.resize(4);  // the computer's seats have no name
    for (size_t k = 0; k < n; ++k) {
      const TSeatFront& f = People[k]->Front;
      SCOPED_TRACE(names[k]);
      ASSERT_EQ(f.Scores.size(), 1u);
      ASSERT_EQ(f.Results.size(), rounds);
      // The host alone is asked, once for every round but the last; each
      // Yes dealt the next round.
      EXPECT_EQ(f.Questions, std::vector<std::string>(k == 0 ? rounds - 1 : 0, "Continue Game ?"));
      EXPECT_EQ(f.Scores[0].Score[0],
                ": " + std::to_string(Table.Game().FinalScore(static_cast<uint16_t>(k + 1))));
      // Every seat sees itself first, the others in seat order after it,
      // and each place's figures are that seat's.
      for (size_t place = 0; place < 4; ++place) {
        const size_t seat = (k + place) % 4;
        EXPECT_EQ(f.Results.back().Names[place], names[seat]);
        EXPECT_EQ(f.Scores[0].Names[place], names[seat]);
        EXPECT_EQ(f.Results.back().TotalPoints[place], host.Front.Results.back().TotalPoints[seat]);
        EXPECT_EQ(f.Scores[0].Score[place], host.Front.Scores[0].Score[seat]);
      }
      // No clock ever ran on a seat's screen: the server's moved the computers.
      EXPECT_EQ(f.ClockStarts, 0);
      EXPECT_GT(Table.Game().Players[k + 1].CardsPlayed, 0);
    }
    CheckSettled();
  }

  TScriptRandom Rng{9};
  TCountingTokens Tokens{9};
  server::TTable Table{Rng, Tokens};
  TCardLedger Ledger;
  std::vector<std::unique_ptr<TPerson>> People;
  server::TConn NextConn = 1;
  int64_t Now = 0;
};

// The people named sit down in order and play a game at level 10 to its
// Score, each by their own mouse; the seats left over are the computer's.
TEST_F(OnlineSeat, TwoPeopleAndTwoComputersPlayAGameToItsScoreWithTheirNames) {
  PlayAGame({"Ann", "Bob"});
}

TEST_F(OnlineSeat, FourPeoplePlayAGameToItsScoreAndAFifthFindsTheTableFull) {
  PlayAGame({"Ann", "Bob", "Cleo", "Dev"});
  TPerson& late = Sit("Eve");
  EXPECT_TRUE(late.Online->Full());
  EXPECT_EQ(late.Online->Seat(), 0);
  EXPECT_GT(late.Front.Changes, 0);
}

// Deals the next round with the cards `put` names where it says: seat, card,
// and the draw that places it (ScriptDeal), the rest in a fixed order.
struct TPut {
  int Seat;
  uint8_t Card;
  uint32_t Draw;
};
void ScriptDeal(TScriptRandom& rng, std::initializer_list<TPut> put) {
  for (int seat = 1; seat <= 4; ++seat) {
    std::vector<uint32_t> places(40);
    for (uint32_t i = 0; i < 40; ++i) places[i] = (i * 7 + static_cast<uint32_t>(seat)) % 40;
    for (const TPut& p : put)
      if (p.Seat == seat)
        std::swap(places[p.Card - 1], *std::find(places.begin(), places.end(), p.Draw));
    rng.ScriptDeal(places);
  }
}
constexpr uint32_t UnderTopDraw = 35, ReserveTopDraw = 36, Row1Draw = 37, Row2Draw = 38;

// Ann (seat 1) holds blue 1 in row 2 and blue 2 in row 1, Bob (seat 2) blue 2 in row 1.
void ScriptRace(TScriptRandom& rng) {
  ScriptDeal(rng, {{1, 2, Row1Draw}, {1, 1, Row2Draw}, {2, 2, Row1Draw}});
}

TEST_F(OnlineSeat, TwoSeatsRaceForOnePileOneCardLandsTheOtherIsShownGoingHome) {
  TPerson& ann = Sit("Ann");
  TPerson& bob = Sit("Bob");
  // Ann lays by the pointer's fit, Bob by the keys; each order of arrival once.
  for (const bool annFirst : {true, false}) {
    SCOPED_TRACE(annFirst ? "Ann's drop arrives first" : "Bob's drop arrives first");
    ScriptRace(Rng);
    ann.Session.Command(TMenuId::NewGame);
    Pump();
    ASSERT_TRUE(Rng.Script.empty());
    ASSERT_EQ(ann.Session.LayWhereItFits(Row2Slot), 1);
    Pump();
    ASSERT_EQ(bob.Session.Game.Piles[1], 1) << "Bob sees the pile started";

    const uint16_t annsTop = ann.Session.Game.ShownCard(1, ReserveSlot);
    const uint16_t bobsTop = bob.Session.Game.ShownCard(1, ReserveSlot);
    EXPECT_EQ(ann.Session.LayWhereItFits(Row1Slot), 1);
    bob.Session.TableKey(TKey::Place3);
    bob.Session.TableKey(TKey::Fit);
    bob.Session.TableKey(TKey::Enter);
    // Both see their own card on the pile at once, the row refilled from
    // the reserve's top they saw.
    for (TPerson* p : {&ann, &bob}) {
      EXPECT_EQ(p->Session.Game.Piles[1], 2) << p->Name;
      EXPECT_EQ(p->Session.Game.ShownCard(1, Row1Slot), p == &ann ? annsTop : bobsTop) << p->Name;
      CheckScreen(*p);
    }
    TPerson& first = annFirst ? ann : bob;
    TPerson& second = annFirst ? bob : ann;
    const uint8_t firstSeat = first.Online->Seat(), secondSeat = second.Online->Seat();
    const int secondPlayed = Table.Game().Players[secondSeat].CardsPlayed;
    Deliver(first);
    Deliver(second);
    // One card landed; the other is at home on the server and on its screen.
    const TGame& g = Table.Game();
    EXPECT_EQ(g.Piles[1], 2);
    EXPECT_EQ(g.OfferedCard(secondSeat, Row1Slot), 2);
    EXPECT_EQ(g.Players[secondSeat].CardsPlayed, secondPlayed);
    EXPECT_NE(g.OfferedCard(firstSeat, Row1Slot), 2);
    EXPECT_EQ(second.Session.Game.ShownCard(1, Row1Slot), 2);
    EXPECT_NE(first.Session.Game.ShownCard(1, Row1Slot), NoCard) << "refilled by the server";
    CheckSettled();
    // The second card fits nowhere now: it stays home and nothing is sent.
    EXPECT_EQ(second.Session.LayWhereItFits(Row1Slot), 0);
    EXPECT_TRUE(second.Outgoing.empty());
    ann.Session.Command(TMenuId::StopGame);
    Pump();
    ASSERT_EQ(Table.Phase(), TPhase::Idle);
  }
  EXPECT_EQ(bob.Front.ClockStarts, 0);
}

TEST_F(OnlineSeat, TheHostsMenuSendsTheGameCommandsAGuestsGameItemsWait) {
  TPerson& ann = Sit("Ann");
  TPerson& bob = Sit("Bob");
  struct TItems {
    bool newGame, stopGame, level, help;
  };
  const auto expect = [](const TPerson& p, TItems want) {
    SCOPED_TRACE(p.Name);
    EXPECT_EQ(p.Session.Active(TMenuId::NewGame), want.newGame);
    EXPECT_EQ(p.Session.Active(TMenuId::StopGame), want.stopGame);
    EXPECT_EQ(p.Session.Active(TMenuId::Level5), want.level);
    EXPECT_EQ(p.Session.Active(TMenuId::About1), want.help);
    EXPECT_TRUE(p.Session.Active(TMenuId::Exit1));
  };
  expect(ann, {true, false, true, true});
  expect(bob, {false, false, false, true});

  // A guest's items do nothing and send nothing.
  for (const TMenuId item : {TMenuId::NewGame, TMenuId::StopGame, TMenuId::Level7}) {
    bob.Session.Command(item);
    EXPECT_TRUE(bob.Outgoing.empty());
  }
  ann.Session.Command(TMenuId::Level7);
  Pump();
  for (TPerson* p : {&ann, &bob}) {
    EXPECT_TRUE(p->Session.Checked(TMenuId::Level7)) << p->Name;
    EXPECT_FALSE(p->Session.Checked(TMenuId::Level1)) << p->Name;
  }
  EXPECT_EQ(Table.Game().CpuSlowness, 4);

  ann.Session.Command(TMenuId::NewGame);
  Pump();
  ASSERT_EQ(Table.Phase(), TPhase::Running);
  expect(ann, {false, true, false, false});
  expect(bob, {false, false, false, false});
  EXPECT_TRUE(bob.Session.Game.Running);

  ann.Session.Command(TMenuId::StopGame);
  Pump();
  ASSERT_EQ(Table.Phase(), TPhase::Idle);
  expect(ann, {true, false, true, true});
  expect(bob, {false, false, false, true});
  EXPECT_FALSE(bob.Session.Game.Running);
  // The host's part passes to Bob when Ann gives up her seat.
  ann.Online->Leave();
  EXPECT_EQ(ann.Online->Seat(), 0);
  expect(ann, {false, false, false, true});
  Pump();
  expect(bob, {true, false, true, true});
  EXPECT_EQ(Table.Kind(1), TSeatKind::Computer);
  EXPECT_EQ(ann.Front.ClockStarts + bob.Front.ClockStarts, 0);
}

TEST_F(OnlineSeat, ALostSocketOrAReloadIsBackInItsSeatAndLaterTheSeatIsGone) {
  TPerson& ann = Sit("Ann");
  TPerson& bob = Sit("Bob");
  ann.Session.Command(TMenuId::NewGame);
  Pump();
  Advance(1000);

  Drop(bob);
  EXPECT_EQ(ann.Online->Seats().Places[1].Kind, TSeatKind::Away);
  // With no socket a drop goes home and nothing is sent.
  for (uint16_t slot = Row1Slot; slot <= Row3Slot; ++slot) bob.Session.LayWhereItFits(slot);
  EXPECT_TRUE(bob.Outgoing.empty());
  CheckScreen(bob);
  Advance(5000);  // the others play on

  Connect(bob);
  bob.Online->Rejoin(bob.Online->Token());
  Pump();
  EXPECT_EQ(bob.Online->Seat(), 2);
  EXPECT_EQ(ann.Online->Seats().Places[1].Kind, TSeatKind::Human);
  CheckSettled();

  // A reload: a new page with the tab's token, while the old socket is open.
  TPerson& again = *People.emplace_back(std::make_unique<TPerson>("Bob again", 5));
  Connect(again);
  again.Online->Rejoin(bob.Online->Token());
  Pump();
  EXPECT_EQ(again.Online->Seat(), 2);
  EXPECT_EQ(bob.Conn, 0u) << "the older socket was closed";
  EXPECT_TRUE(again.Session.Game.Running);
  CheckSettled();

  // Away for a minute: the computer has the seat and the token is spent.
  Drop(again);
  Advance(server::TTable::AwayMs + 1);
  EXPECT_EQ(ann.Online->Seats().Places[1].Kind, TSeatKind::Computer);
  Connect(again);
  again.Online->Rejoin(again.Online->Token());
  Pump();
  EXPECT_TRUE(again.Online->TokenRefused());
  EXPECT_TRUE(again.Online->Join("Bob"));
  Pump();
  EXPECT_EQ(again.Online->Seat(), 2);
  EXPECT_FALSE(again.Online->TokenRefused());
  CheckSettled();
}

TEST_F(OnlineSeat, WithTheTableGoneTheSessionIsTheGameOnOneScreenAgain) {
  auto person = std::make_unique<TPerson>("Ann", 3);
  TPerson& ann = *person;
  ann.Session.Command(TMenuId::Level3);
  ann.Session.Command(TMenuId::NewGame);
  ASSERT_EQ(ann.Front.ClockStarts, 1);
  People.push_back(std::move(person));
  Connect(ann);
  ASSERT_TRUE(ann.Online->Join("Ann"));
  Pump();
  // The round on one screen ended at once, its clock stopped.
  EXPECT_FALSE(ann.Session.ClockRunning());
  EXPECT_FALSE(ann.Session.Game.Running);
  ann.Session.Command(TMenuId::Level9);
  ann.Session.Command(TMenuId::NewGame);
  Pump();
  EXPECT_TRUE(ann.Session.Game.Running);
  EXPECT_EQ(ann.Front.ClockStarts, 1);

  ann.Online.reset();
  EXPECT_FALSE(ann.Session.Game.Running);
  EXPECT_TRUE(ann.Session.Checked(TMenuId::Level3));
  EXPECT_TRUE(ann.Session.Active(TMenuId::NewGame));
  EXPECT_FALSE(ann.Session.Active(TMenuId::StopGame));
  ann.Session.Command(TMenuId::NewGame);
  EXPECT_TRUE(ann.Session.ClockRunning());
  EXPECT_EQ(ann.Session.Game.Players[1].IsComputer, 0);
  for (uint16_t p = 2; p <= 4; ++p) EXPECT_EQ(ann.Session.Game.Players[p].IsComputer, 1);
  TCardLedger fresh;
  EXPECT_EQ(fresh.Check(ann.Session.Game), "");
  // Its own clock moves the computers again.
  for (int i = 0; i < 400; ++i) ann.Session.CPUMoveTimerTimer();
  EXPECT_GT(ann.Session.Game.Players[2].CardsPlayed + ann.Session.Game.Players[3].CardsPlayed +
                ann.Session.Game.Players[4].CardsPlayed,
            0);
}

// The keys speak of the table as the seat sees it: a turned stock's card
// once the server tells it, the reserve as the server counts it, also for a
// screen that came in the middle of the round.
TEST_F(OnlineSeat, TheKeysSpeakOfTheSeatsOwnTable) {
  TPerson& ann = Sit("Ann");
  ScriptRace(Rng);  // Ann's rows: blue 2, blue 1
  ann.Session.Command(TMenuId::NewGame);
  Pump();
  const auto say = [&ann](TKey key) {
    ann.Front.Said.clear();
    ann.Session.TableKey(key);
    return ann.Front.Said;
  };
  const auto reserveOf = [&ann]() {
    ann.Front.Said.clear();
    ann.Session.TableKey(TKey::Cards);
    const std::string& s = ann.Front.Said.at(0);
    const size_t of = s.find(" of ");
    return s.substr(of + 4, s.find(',', of) - of - 4);
  };
  EXPECT_EQ(reserveOf(), "10");

  // The turn is said when the server's answer comes, not before.
  EXPECT_TRUE(say(TKey::Space).empty());
  ASSERT_FALSE(ann.Outgoing.empty());
  Pump();
  const uint16_t stock = Table.Game().OfferedCard(1, StockSlot);
  EXPECT_EQ(ann.Front.Said, std::vector<std::string>{StockSentence(ann.Session.Game)});
  EXPECT_EQ(ann.Front.Said[0].substr(0, CardName(stock).size()), Capitalised(CardName(stock)));

  // Row 2's one, then row 1's two: each row is refilled from the reserve.
  ann.Session.TableKey(TKey::Place4);
  EXPECT_EQ(say(TKey::Fit).at(0), "Blue 1 to pile 1.");
  EXPECT_EQ(say(TKey::Enter).at(0), "On pile 1.");
  Pump();
  EXPECT_EQ(reserveOf(), "9");
  ann.Session.TableKey(TKey::Place3);
  ann.Session.TableKey(TKey::Fit);
  EXPECT_EQ(say(TKey::Enter).at(0), "On pile 1.");
  Pump();
  EXPECT_EQ(reserveOf(), "8");
  EXPECT_EQ(Table.Game().Players[1].ReserveCount, 8);

  // A reload in the middle of the round counts what the server counts.
  TPerson& again = *People.emplace_back(std::make_unique<TPerson>("Ann again", 5));
  Connect(again);
  again.Online->Rejoin(ann.Online->Token());
  Pump();
  again.Front.Said.clear();
  again.Session.TableKey(TKey::Cards);
  ASSERT_FALSE(again.Front.Said.empty());
  EXPECT_NE(again.Front.Said[0].find(" of 8,"), std::string::npos) << again.Front.Said[0];
  EXPECT_EQ(again.Session.Game.Players[1].ReserveCount, 8);
}

// A seat's turn of the stock tells the cards the other seats laid since it
// heard the piles, from the table's picture as the server's views change it,
// and not its own card.
TEST_F(OnlineSeat, TheStockTellsWhatTheOtherSeatsLaid) {
  TPerson& ann = Sit("Ann");
  TPerson& bob = Sit("Bob");
  ScriptRace(Rng);  // Ann's rows: blue 2, blue 1; Bob's row 1: blue 2
  ann.Session.Command(TMenuId::NewGame);
  Pump();
  bob.Session.TableKey(TKey::Piles);
  EXPECT_EQ(bob.Front.Said.back(), "Piles: none.");
  ASSERT_EQ(ann.Session.LayWhereItFits(Row2Slot), 1);
  Pump();
  for (TKey key : {TKey::Place3, TKey::Fit, TKey::Enter}) bob.Session.TableKey(key);
  Pump();
  ASSERT_EQ(Table.Game().Piles[1], 2);
  bob.Session.TableKey(TKey::Space);
  Pump();
  EXPECT_EQ(bob.Front.Said.back(), StockSentence(bob.Session.Game) + " Laid: blue 1.");
  bob.Session.TableKey(TKey::Space);
  Pump();
  EXPECT_EQ(bob.Front.Said.back(), StockSentence(bob.Session.Game));
}

// A card picked up while the server answers the last drop stays in hand;
// the table changes under it, and it lands when dropped.
TEST_F(OnlineSeat, ACardInHandStaysThereWhileTheTableChangesUnderIt) {
  TPerson& ann = Sit("Ann");
  ScriptDeal(Rng, {{1, 1, ReserveTopDraw}, {1, 2, UnderTopDraw}});
  ann.Session.Command(TMenuId::NewGame);
  Pump();
  ASSERT_EQ(ann.Session.LayWhereItFits(ReserveSlot), 1);
  // Blue 2 was seen under the top; it is picked up before the server answers.
  const TPoint reserve = Centre(SlotPos[1][ReserveSlot]), pile = Centre(PilePos[1]);
  ann.Session.TableMouseDown(TButton::Left, reserve.X, reserve.Y);
  ann.Session.TableMouseMove(reserve.X + 30, reserve.Y + 40);
  ASSERT_TRUE(ann.Session.Game.Dragging);
  ASSERT_EQ(ann.Session.Game.DragCard, 2);
  Pump();  // each message checks the screen: the card under blue 2 now shows
  EXPECT_TRUE(ann.Session.Game.Dragging);
  EXPECT_NE(ann.Session.Game.ShownUnderHeldCard(), NoCard);
  ann.Session.TableMouseMove(pile.X, pile.Y);
  ann.Session.TablaeMouseUp(TButton::Left, pile.X, pile.Y);
  Pump();
  EXPECT_EQ(Table.Game().Piles[1], 2);
  EXPECT_EQ(Table.Game().Players[1].ReserveCount, 8);
  CheckSettled();
}

// Seat 2's reserve is blue 1 on top down to blue 10: laid in turn, it ends
// the round.
void ScriptBobsBlueReserve(TScriptRandom& rng) {
  ScriptDeal(rng, {{2, 1, 36},
                   {2, 2, 35},
                   {2, 3, 34},
                   {2, 4, 33},
                   {2, 5, 32},
                   {2, 6, 31},
                   {2, 7, 30},
                   {2, 8, 29},
                   {2, 9, 28},
                   {2, 10, 27}});
}

// Results that wait for an absent host: a reload hears them with the names,
// and whoever the host's part passes to is asked.
TEST_F(OnlineSeat, ResultsWaitingForAnAbsentHostGoToTheNextHost) {
  TPerson& ann = Sit("Ann");
  TPerson& bob = Sit("Bob");
  ScriptBobsBlueReserve(Rng);
  ann.Session.Command(TMenuId::NewGame);
  Pump();
  Drop(ann);
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(bob.Session.LayWhereItFits(ReserveSlot), 1) << i;
    Pump();
  }
  ASSERT_EQ(Table.Phase(), TPhase::RoundOver);
  ASSERT_EQ(bob.Front.Results.size(), 1u);
  EXPECT_TRUE(bob.Front.Questions.empty()) << "Ann is still the host";
  EXPECT_FALSE(bob.Session.Game.Running);

  TPerson& again = *People.emplace_back(std::make_unique<TPerson>("Bob again", 5));
  Connect(again);
  again.Online->Rejoin(bob.Online->Token());
  Pump();
  ASSERT_EQ(again.Front.Results.size(), 1u);
  EXPECT_EQ(again.Front.Results[0].Names[0], "Bob");
  EXPECT_EQ(again.Front.Results[0].Names[3], "Ann");
  EXPECT_EQ(again.Front.Results[0].Cards[0], ": 10");

  Advance(server::TTable::AwayMs + 1);
  EXPECT_TRUE(again.Online->Host());
  EXPECT_EQ(again.Front.Questions, std::vector<std::string>{"Continue Game ?"});
  EXPECT_EQ(Table.Phase(), TPhase::Running);
  EXPECT_EQ(Table.Deal(), 2);
  EXPECT_TRUE(again.Session.Game.Running);
  CheckSettled();
}

// A guest still reading Results sees the next deal only once they close:
// the table's news waits for the dialog, and their closing sends nothing.
TEST_F(OnlineSeat, AGuestReadingResultsSeesTheNextDealOnceTheyClose) {
  TPerson& ann = Sit("Ann");
  TPerson& bob = Sit("Bob");
  bob.Front.Later = true;
  ScriptBobsBlueReserve(Rng);
  ann.Session.Command(TMenuId::NewGame);
  Pump();
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(bob.Session.LayWhereItFits(ReserveSlot), 1) << i;
    Pump();
  }
  // Ann answered Yes at once and the server dealt; Bob reads on.
  ASSERT_EQ(Table.Deal(), 2);
  ASSERT_EQ(ann.Front.Questions.size(), 1u);
  EXPECT_TRUE(ann.Session.Game.Running);
  ASSERT_TRUE(bob.Session.DialogUp());
  EXPECT_FALSE(bob.Session.Game.Running);
  EXPECT_EQ(bob.Online->Shown().Deal, 1);

  bob.Session.DialogClosed(true);
  EXPECT_TRUE(bob.Outgoing.empty()) << "a guest's closing answers nothing";
  EXPECT_TRUE(bob.Session.Game.Running);
  EXPECT_EQ(bob.Front.Results.size(), 1u);
  CheckScreen(bob);
  CheckSettled();
}

// A finger at the table: a long press on the stock lays its card, a quick
// tap turns it, and the stock shows its back until the server tells the next.
TEST_F(OnlineSeat, AFingersTapsLayAndTurnAsOnOneScreen) {
  TPerson& ann = Sit("Ann");
  constexpr uint32_t StockTopDraw = 26;
  ScriptDeal(Rng, {{1, 1, StockTopDraw}});
  ann.Session.Command(TMenuId::NewGame);
  Pump();
  const TPoint stock = Centre(SlotPos[1][StockSlot]);
  const auto tap = [&](int heldMs) {
    ann.Session.TableMouseDown(TButton::Left, stock.X, stock.Y);
    ann.Session.TablaeMouseUp(TButton::Left, stock.X, stock.Y);
    ann.Session.TableTap({stock.X, stock.Y, stock.X, stock.Y, true, heldMs});
  };
  tap(TSession::LongPressMs);
  EXPECT_EQ(ann.Session.Game.Piles[1], 1) << "laid at once";
  Pump();
  EXPECT_EQ(Table.Game().Piles[1], 1);
  const uint16_t before = Table.Game().OfferedCard(1, StockSlot);
  // A quick tap turns: the stock shows at once the card the server told
  // ahead (its back where a reshuffle comes first), and a second turn waits
  // for the first one's answer.
  const uint16_t told = Table.Game().Players[1].NextStockCard(false);
  tap(0);
  EXPECT_EQ(ann.Session.Game.ShownCard(1, StockSlot), told);
  tap(0);
  ASSERT_EQ(ann.Outgoing.size(), 1u) << "one Turn, nothing else";
  Pump();
  EXPECT_NE(Table.Game().OfferedCard(1, StockSlot), before);
  EXPECT_EQ(ann.Session.Game.ShownCard(1, StockSlot), Table.Game().OfferedCard(1, StockSlot));
  CheckSettled();
}

}  // namespace
