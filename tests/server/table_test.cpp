// The table's seats, host, commands and clock, and what a hostile or broken
// connection can and cannot do to it.
#include <gtest/gtest.h>

#include "online/seat_view.h"
#include "tests/online/harness.h"

namespace {

using namespace testing_online;

TClient& Joined(THarness& h, const std::string& name) {
  TClient& c = h.Connect();
  h.Send(c, TJoin{name});
  return c;
}

// A slot of the seat's own places that shows a card, from what it was told.
uint8_t ShownSlot(const TClient& c) {
  for (uint8_t slot = 2; slot <= 5; ++slot)
    if (c.State.Server().Places[0][slot - 1] != 0) return slot;
  return 0;
}

TEST(Table, SeatsAreTakenInOrderAndAFullTableSaysSo) {
  THarness h(1);
  TClient& a = Joined(h, "Ana");
  TClient& b = Joined(h, "Bo");
  EXPECT_EQ(a.Seat, 1);
  EXPECT_EQ(b.Seat, 2);
  EXPECT_EQ(h.Table.Host(), 1);
  // Each sees itself in place 1 and the other where it sits from there.
  EXPECT_EQ(a.Seats.Places[0], (TSeatInfo{TSeatKind::Human, "Ana"}));
  EXPECT_EQ(a.Seats.Places[1], (TSeatInfo{TSeatKind::Human, "Bo"}));
  EXPECT_EQ(a.Seats.Places[2].Kind, TSeatKind::Computer);
  EXPECT_EQ(b.Seats.Places[0].Name, "Bo");
  EXPECT_EQ(b.Seats.Places[3].Name, "Ana");
  EXPECT_EQ(b.Seats.Host, 4) << "the host, seat 1, sits in place 4 for seat 2";
  EXPECT_EQ(h.Table.Game().Players[1].IsComputer, 0);
  EXPECT_EQ(h.Table.Game().Players[3].IsComputer, 1);
  Joined(h, "Cy");
  Joined(h, "Di");
  TClient& e = Joined(h, "Ed");
  EXPECT_EQ(e.Seat, 0);
  ASSERT_EQ(e.Refusals.size(), 1u);
  EXPECT_EQ(e.Refusals[0].Reason, TReason::TableFull);
  EXPECT_TRUE(e.Closed);
}

TEST(Table, OnlyTheHostRunsTheGameAndOnlyWhenTheMenuWould) {
  THarness h(2);
  TClient& host = Joined(h, "Ana");
  TClient& guest = Joined(h, "Bo");
  h.Send(guest, TNewGame{});
  EXPECT_EQ(guest.Refusals.back().Reason, TReason::NotHost);
  EXPECT_EQ(h.Table.Phase(), TPhase::Idle);
  h.Send(host, TContinue{true});
  EXPECT_EQ(host.Refusals.back().Reason, TReason::NotNow);
  h.Send(host, TLevel{7});
  EXPECT_EQ(h.Table.Game().CpuSlowness, 4);
  EXPECT_EQ(guest.Seats.Level, 7);
  h.Send(host, TNewGame{});
  EXPECT_EQ(h.Table.Phase(), TPhase::Running);
  EXPECT_EQ(guest.State.Server().Phase, TPhase::Running);
  EXPECT_EQ(guest.State.Server().Deal, 1);
  h.Send(host, TLevel{3});
  EXPECT_EQ(host.Refusals.back().Reason, TReason::NotNow);
  h.Send(host, TNewGame{});
  EXPECT_EQ(host.Refusals.back().Reason, TReason::NotNow);
  h.Send(guest, TStopGame{});
  EXPECT_EQ(h.Table.Phase(), TPhase::Running);
  h.Send(host, TStopGame{});
  EXPECT_EQ(h.Table.Phase(), TPhase::Idle);
  EXPECT_EQ(guest.State.Server(), BareView(guest.State.Server().Ack, 1, TPhase::Idle));
  const uint32_t refusalsBefore = static_cast<uint32_t>(guest.Refusals.size());
  h.Send(guest, TTurn{1});
  EXPECT_EQ(guest.Refusals.back().Reason, TReason::NotRunning);
  EXPECT_EQ(guest.Refusals.size(), refusalsBefore + 1u);
}

// The table's clock after the process was held (stopped, or starved): one
// tick's moves, not the backlog at once, which would show its people a burst
// of computer cards they, held too, had no time to answer.
TEST(Table, AClockHeldUpPlaysOneTickNotTheBacklog) {
  using server::TTable;
  // Tables alike, a person and three computer seats at level 10.
  THarness steady(21), held(21), backlog(21);
  for (THarness* h : {&steady, &held, &backlog}) {
    TClient& person = Joined(*h, "P");
    h->Send(person, TLevel{10});
    h->Send(person, TNewGame{});
    for (int i = 0; i < 4; ++i) h->Advance(TTable::TickMs);
  }
  const auto views = [](const THarness& h) {
    std::vector<TView> all;
    for (uint8_t seat = 1; seat <= online::Seats; ++seat)
      all.push_back(SeatView(h.Table.Game(), seat, h.Table.Phase(), h.Table.Deal(), 0));
    return all;
  };
  // Nine seconds pass at once; the same as a single tick.
  steady.Advance(TTable::TickMs);
  held.Advance(9000);
  EXPECT_EQ(views(held), views(steady));
  // What the backlog would have moved: thirty-six ticks change the table.
  for (int i = 0; i < 36; ++i) backlog.Advance(TTable::TickMs);
  EXPECT_NE(views(backlog), views(held));
  // And the clock goes on from there, a tick at a time.
  for (int i = 0; i < 20; ++i) {
    steady.Advance(TTable::TickMs);
    held.Advance(TTable::TickMs);
  }
  EXPECT_EQ(views(held), views(steady));
}

TEST(Table, ThePersonsSeatNeverMovesOnTheClockAndTheComputersDo) {
  for (const uint8_t humanSeat : {uint8_t{1}, uint8_t{3}}) {
    THarness h(3);
    std::vector<TClient*> seated;
    // Appended: "P" + std::to_string(s) trips GCC 12's -Wrestrict at -O2, wrongly.
    for (uint8_t s = 1; s <= humanSeat; ++s)
      seated.push_back(&Joined(h, std::string("P").append(std::to_string(s))));
    // Everyone but the last leaves: the computer plays their seats now.
    for (size_t i = 0; i + 1 < seated.size(); ++i) h.Send(*seated[i], TLeave{});
    TClient& person = *seated.back();
    EXPECT_EQ(h.Table.Host(), humanSeat);
    h.Send(person, TLevel{10});
    h.Send(person, TNewGame{});
    const TPlayer before = h.Table.Game().Players[humanSeat];
    for (int i = 0; i < 200 && h.Table.Phase() == TPhase::Running; ++i) h.Advance(250);
    const TGame& g = h.Table.Game();
    int computerCards = 0;
    for (uint8_t s = 1; s <= 4; ++s) {
      if (s == humanSeat) continue;
      computerCards += g.Players[s].CardsPlayed;
      EXPECT_GT(g.Players[s].CardsPlayed, 0) << "seat " << int{s} << " never moved";
    }
    EXPECT_GT(computerCards, 10);
    EXPECT_EQ(g.Players[humanSeat].CardsPlayed, 0);
    EXPECT_EQ(g.Players[humanSeat].StockPos, before.StockPos);
    EXPECT_EQ(g.Players[humanSeat].ReserveCount, before.ReserveCount);
  }
}

TEST(Table, AnAwaySeatWaitsSixtySecondsForItsTokenThenTheComputerTakesIt) {
  THarness h(4);
  TClient& host = Joined(h, "Ana");
  TClient& b = Joined(h, "Bo");
  h.Send(host, TNewGame{});
  const TToken token = b.Token;
  h.Disconnect(b);
  EXPECT_EQ(host.Seats.Places[1].Kind, TSeatKind::Away);
  EXPECT_EQ(h.Table.Game().Players[2].IsComputer, 0) << "its cards wait";
  h.Advance(59'000);
  TClient& back = h.Connect();
  h.Send(back, TRejoin{token});
  EXPECT_EQ(back.Seat, 2);
  EXPECT_EQ(back.Token, token);
  EXPECT_EQ(back.State.Server().Phase, TPhase::Running);
  EXPECT_EQ(host.Seats.Places[1].Kind, TSeatKind::Human);
  // A reload before the old socket's end was seen: the old one is closed.
  TClient& reload = h.Connect();
  h.Send(reload, TRejoin{token});
  EXPECT_EQ(reload.Seat, 2);
  EXPECT_TRUE(back.Closed);
  // Gone for good after sixty seconds away.
  h.Disconnect(reload);
  h.Advance(59'999);
  EXPECT_EQ(h.Table.Kind(2), TSeatKind::Away);
  h.Advance(1);
  EXPECT_EQ(h.Table.Kind(2), TSeatKind::Computer);
  EXPECT_EQ(h.Table.Game().Players[2].IsComputer, 1);
  EXPECT_EQ(host.Seats.Places[1], (TSeatInfo{TSeatKind::Computer, ""}));
  TClient& late = h.Connect();
  h.Send(late, TRejoin{token});
  EXPECT_EQ(late.Seat, 0);
  EXPECT_EQ(late.Refusals.back().Reason, TReason::UnknownToken);
  h.Send(late, TJoin{"Bo"});
  EXPECT_EQ(late.Seat, 2) << "a fresh join takes the free seat";
  EXPECT_NE(late.Token, token);
}

TEST(Table, TheHostsPartPassesToTheNextPersonInSeatOrder) {
  THarness h(5);
  TClient& a = Joined(h, "Ana");
  Joined(h, "Bo");
  TClient& c = Joined(h, "Cy");
  h.Send(a, TLeave{});  // Bo's connection stays; seat 2 follows seat 1
  EXPECT_EQ(h.Table.Host(), 2);
  EXPECT_EQ(c.Seats.Host, PlaceOf(3, 2));
  TClient& d = Joined(h, "Di");
  EXPECT_EQ(d.Seat, 1) << "the free seat 1 is taken first";
  EXPECT_EQ(h.Table.Host(), 2);
  h.Disconnect(h.Clients.at(2));
  h.Advance(60'000);
  EXPECT_EQ(h.Table.Host(), 3) << "Cy follows Bo";
  h.Send(c, TLeave{});
  EXPECT_EQ(h.Table.Host(), 1);
  h.Send(d, TLeave{});
  EXPECT_TRUE(h.Table.Empty());
}

// Every kind of forged or broken message closes its own connection and
// changes nothing at the table; the other player plays on.
TEST(Table, HostileInputClosesOnlyItsSendersConnection) {
  struct TCase {
    const char* Name;
    std::function<std::vector<uint8_t>(TClient&, const TView&)> Frame;
  };
  const std::vector<TCase> cases = {
      {"garbage",
       [](TClient&, const TView&) {
         return std::vector<uint8_t>{1, 2, 3};
       }},
      {"replayed number",
       [](TClient& c, const TView&) {
         c.OutSeq -= 1;
         return c.Frame(TTurn{1});
       }},
      {"skipped number",
       [](TClient& c, const TView&) {
         c.OutSeq += 1;
         return c.Frame(TTurn{1});
       }},
      {"a server's message", [](TClient& c, const TView& v) { return c.Frame(v); }},
      {"a pile not started",
       [](TClient& c, const TView& v) {
         // One of its own cards that is no one, onto pile 16, which nobody
         // has started.
         uint8_t slot = 2;
         while (IsOne(v.Places[0][slot - 1])) ++slot;
         return c.Frame(TPlay{v.Deal, slot, v.Places[0][slot - 1], 16});
       }},
      {"a second join", [](TClient& c, const TView&) { return c.Frame(TJoin{"Again"}); }},
      {"a host's command with a bad level",
       [](TClient& c, const TView&) { return c.Frame(TLevel{0}); }},
  };
  for (const TCase& hostile : cases) {
    THarness h(6);
    TClient& host = Joined(h, "Ana");
    TClient& bad = Joined(h, "Mal");
    h.Send(host, TNewGame{});
    const TGame before = h.Table.Game();
    const std::vector<uint8_t> frame = hostile.Frame(bad, bad.State.Server());
    const size_t closesBefore = h.Closes.size();
    h.Deliver(bad, frame);
    EXPECT_TRUE(bad.Closed) << hostile.Name;
    ASSERT_EQ(h.Closes.size(), closesBefore + 1) << hostile.Name;
    EXPECT_EQ(h.Closes.back().Conn, bad.Conn) << hostile.Name;
    EXPECT_FALSE(host.Closed) << hostile.Name;
    const TGame& after = h.Table.Game();
    for (uint16_t p = 1; p <= 4; ++p) {
      EXPECT_EQ(after.Players[p].StockPos, before.Players[p].StockPos) << hostile.Name;
      EXPECT_EQ(after.Players[p].CardsPlayed, before.Players[p].CardsPlayed) << hostile.Name;
    }
    EXPECT_EQ(h.Table.Kind(2), TSeatKind::Away) << hostile.Name << ": its seat waits as any";
    // The host plays on.
    const uint32_t acked = host.State.Server().Ack;
    h.Send(host, TTurn{1});
    EXPECT_EQ(host.State.Server().Ack, acked + 1) << hostile.Name;
  }
}

TEST(Table, MessagesBeforeJoiningAndFloodsCloseTheConnection) {
  THarness h(7);
  TClient& early = h.Connect();
  h.Send(early, TTurn{0});
  EXPECT_TRUE(early.Closed);
  EXPECT_STREQ(h.Closes.back().Why, "message before joining");

  TClient& host = Joined(h, "Ana");
  h.Send(host, TNewGame{});
  // Thirty messages in a second are fine; the thirty-first is not.
  for (int i = 0; i < 28; ++i) h.Send(host, TTurn{1});
  EXPECT_FALSE(host.Closed);
  h.Advance(1000);
  for (int i = 0; i < 30; ++i) h.Send(host, TTurn{1});
  EXPECT_FALSE(host.Closed);
  h.Send(host, TTurn{1});
  EXPECT_TRUE(host.Closed);
  EXPECT_STREQ(h.Closes.back().Why, "too many messages");
}

// Two people at one table never bear the same name: the later one is told
// apart by a number, shortened where it must be to stay within sixteen bytes, at a character's
// start.
TEST(Table, NamesAtOneTableAreToldApart) {
  THarness h(5);
  Joined(h, "Ann");
  Joined(h, "ann");
  Joined(h, "0123456789abcé");
  TClient& last = Joined(h, "0123456789abcé");
  std::vector<std::string> names;
  for (const TSeatInfo& place : last.Seats.Places) names.push_back(place.Name);
  // Seen from the fourth seat: itself first, then the others in seat order.
  EXPECT_EQ(names, (std::vector<std::string>{"0123456789abc 2", "Ann", "ann 2", "0123456789abcé"}));
}

// A screen lays its card and refills its row at once, so its next play may
// name a place the card has not reached at the server, where an earlier race
// was lost. The card is taken from whichever place offers it; one the seat
// holds out of reach waits; one it no longer holds at all is forged.
TEST(Table, APlayIsTakenFromWhereverTheSeatOffersItsCard) {
  THarness h(8);
  TClient& ana = Joined(h, "Ana");
  // Ana: blue 1 in row 1, blue 2 the reserve's top over blue 3, yellow 10
  // at the reserve's bottom; everything else anywhere.
  for (int seat = 1; seat <= 4; ++seat) {
    std::vector<uint32_t> places(40);
    for (uint32_t i = 0; i < 40; ++i) places[i] = i;
    if (seat == 1) {
      std::swap(places[0], places[37]);   // blue 1: Row[1]
      std::swap(places[1], places[36]);   // blue 2: Reserve[10]
      std::swap(places[2], places[35]);   // blue 3: Reserve[9]
      std::swap(places[39], places[27]);  // yellow 10: Reserve[1]
    }
    h.Rng.ScriptDeal(places);
  }
  h.Send(ana, TNewGame{});
  const TGame& g = h.Table.Game();
  ASSERT_EQ(g.OfferedCard(1, Row1Slot), 1);
  ASSERT_EQ(g.OfferedCard(1, ReserveSlot), 2);
  const uint16_t deal = h.Table.Deal();

  // Blue 1 named from the reserve: laid from row 1, which takes blue 2.
  h.Send(ana, TPlay{deal, ReserveSlot, 1, 0});
  EXPECT_EQ(g.Piles[1], 1);
  EXPECT_EQ(g.OfferedCard(1, Row1Slot), 2);
  EXPECT_EQ(g.OfferedCard(1, ReserveSlot), 3);
  // Blue 2 named from row 2: laid from row 1.
  h.Send(ana, TPlay{deal, Row2Slot, 2, 1});
  EXPECT_EQ(g.Piles[1], 2);
  EXPECT_EQ(g.OfferedCard(1, Row1Slot), 3);
  // Yellow 10 is Ana's but out of reach: refused, and the seat plays on.
  const size_t refusals = ana.Refusals.size();
  h.Send(ana, TPlay{deal, ReserveSlot, 40, 1});
  ASSERT_EQ(ana.Refusals.size(), refusals + 1);
  EXPECT_EQ(ana.Refusals.back().Reason, TReason::NotNow);
  EXPECT_FALSE(ana.Closed);
  // Blue 1 lies on a pile: no place of Ana's can offer it again.
  h.Send(ana, TPlay{deal, Row1Slot, 1, 0});
  EXPECT_TRUE(ana.Closed);
  EXPECT_EQ(g.Players[1].CardsPlayed, 2);
}

TEST(Table, PlaysFromAnEarlierDealOrOutsideARoundAreRefusedNotPunished) {
  THarness h(8);
  TClient& host = Joined(h, "Ana");
  h.Send(host, TNewGame{});
  const TView first = host.State.Server();
  const uint8_t slot = ShownSlot(host);
  const uint8_t card = first.Places[0][slot - 1];
  const TPlay stale{first.Deal, slot, card, static_cast<uint8_t>(IsOne(card) ? 0 : 1)};
  h.Send(host, TStopGame{});
  h.Send(host, stale);
  EXPECT_EQ(host.Refusals.back().Reason, TReason::NotRunning);
  h.Send(host, TNewGame{});
  h.Send(host, stale);
  EXPECT_EQ(host.Refusals.back().Reason, TReason::StaleDeal);
  EXPECT_FALSE(host.Closed);
}

}  // namespace
