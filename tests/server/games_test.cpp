// Whole games at tables of one to four people and the computer, by several
// seeds: every message a seat gets holds only what that seat can see, and
// after every message every card is in exactly one place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "online/seat_view.h"
#include "tests/online/harness.h"

namespace {

using namespace testing_online;

// What `seat` can see at `place` in `slot`, read from the players' own
// arrays rather than through the rules' helpers.
uint8_t Visible(const TGame& g, uint8_t seat, uint8_t place, uint8_t slot) {
  const uint8_t other = static_cast<uint8_t>((seat + place - 2) % 4 + 1);
  const TPlayer& p = g.Players[other];
  switch (slot) {
    case 1:
      if (place != 1) return 41;
      return p.StockCount == 0 ? 0 : p.Stock[p.StockPos];
    case 2:
      return p.ReserveCount == 0 ? 0 : p.Reserve[p.ReserveCount];
    default:
      return p.Row[slot - 2];
  }
}

void ExpectOnlyWhatTheSeatSees(const server::TTable& table, const TClient& c, const TMessage& m) {
  const TGame& g = table.Game();
  if (const auto* v = std::get_if<TView>(&m)) {
    if (v->Phase != TPhase::Running) return;  // the decoder has checked the bare table
    for (uint8_t pile = 1; pile <= 16; ++pile) ASSERT_EQ(v->Piles[pile - 1], g.Piles[pile]);
    for (uint8_t place = 1; place <= 4; ++place)
      for (uint8_t slot = 1; slot <= 5; ++slot)
        ASSERT_EQ(v->Places[place - 1][slot - 1], Visible(g, c.Seat, place, slot))
            << "seat " << int{c.Seat} << " place " << int{place} << " slot " << int{slot};
    const TPlayer& own = g.Players[c.Seat];
    ASSERT_EQ(v->UnderReserve, own.ReserveCount >= 2 ? own.Reserve[own.ReserveCount - 1] : 0);
    ASSERT_EQ(v->ReserveCount, own.ReserveCount);
  } else if (const auto* r = std::get_if<TResults>(&m)) {
    for (uint8_t place = 1; place <= 4; ++place) {
      const TPlayer& p = g.Players[(c.Seat + place - 2) % 4 + 1];
      ASSERT_EQ(r->Places[place - 1].Cards, p.CardsPlayed);
      ASSERT_EQ(r->Places[place - 1].Penalty, p.Penalty);
      ASSERT_EQ(r->Places[place - 1].Total, p.TotalPoints);
    }
  } else if (const auto* w = std::get_if<TWelcome>(&m)) {
    ASSERT_EQ(w->Seat, table.SeatOf(c.Conn));
  }
}

// A player at the table: drops the first card its screen shows fitting,
// preferring its row, else now and then turns its stock.
void Act(THarness& h, TClient& c, std::mt19937& dice) {
  if (c.Closed || c.Seat == 0) return;
  const TView shown = c.State.Shown();
  if (shown.Phase != TPhase::Running || dice() % 3 != 0) return;
  for (uint8_t slot = 5; slot >= 1; --slot) {
    const uint8_t card = shown.Places[0][slot - 1];
    if (card == 0 || card > 40) continue;
    if (IsOne(card)) {
      if (h.Drop(c, slot, card, 0)) return;
      continue;
    }
    for (uint8_t pile = 16; pile >= 1; --pile)
      if (shown.Piles[pile - 1] + 1 == card && h.Drop(c, slot, card, pile)) return;
  }
  if (c.State.PredictTurn(c.OutSeq + 1)) h.Send(c, TTurn{shown.Deal});
}

struct TGameRun {
  int Rounds = 0;
  int Messages = 0;
  bool Over = false;
  double BytesPerSeatSecond = 0;  // sent to each person, per second of the table's clock
};

TGameRun PlayWholeGame(uint32_t seed, int people, bool comings) {
  THarness h(seed);
  std::mt19937 dice(seed);
  TCardLedger ledger;
  TGameRun run;
  std::vector<TClient*> clients;
  h.OnMessage = [&](TClient& c, const TMessage& m) {
    ++run.Messages;
    ExpectOnlyWhatTheSeatSees(h.Table, c, m);
    if (h.Table.Deal() > 0) {
      const std::string error = ledger.Check(h.Table.Game());
      ASSERT_EQ(error, "");
    }
  };
  for (int i = 0; i < people; ++i) {
    clients.push_back(&h.Connect());
    h.Send(*clients.back(), TJoin{std::string("P").append(std::to_string(i + 1))});
  }
  TClient* host = clients[0];
  h.Send(*host, TLevel{static_cast<uint8_t>(6 + seed % 5)});
  h.Send(*host, TNewGame{});
  size_t resultsSeen = 0;
  for (int step = 0; step < 40'000 && !run.Over; ++step) {
    h.Advance(server::TTable::TickMs);
    // The table tells only what changed, and never leaves a seat behind:
    // after every tick each seat's last view is the table as it is.
    for (auto& [conn, c] : h.Clients) {
      if (c.Closed || c.Seat == 0) continue;
      const TView now =
          online::SeatView(h.Table.Game(), c.Seat, h.Table.Phase(), h.Table.Deal(), c.OutSeq);
      EXPECT_EQ(c.State.Server(), now)
          << "seed " << seed << " step " << step << " seat " << int{c.Seat};
      if (c.State.Server() != now) return run;
    }
    for (TClient* c : clients) Act(h, *c, dice);
    // Someone drops out and comes back by token, or for good.
    if (comings && step % 97 == 50 && clients.size() > 1) {
      TClient& leaver = *clients.back();
      if (!leaver.Closed) {
        const TToken token = leaver.Token;
        h.Disconnect(leaver);
        h.Advance(dice() % 2 ? 1000 : 61'000);
        TClient& back = h.Connect();
        h.Send(back, TRejoin{token});
        if (back.Seat == 0) h.Send(back, TJoin{"Again"});
        clients.back() = &back;
      }
    }
    if (host->Results.size() > resultsSeen) {
      resultsSeen = host->Results.size();
      ++run.Rounds;
      if (host->Results.back().GameOver) {
        run.Over = true;
      } else {
        h.Send(*host, TContinue{true});
      }
    }
  }
  size_t bytes = 0;
  for (const auto& [conn, c] : h.Clients)
    for (const auto& frame : c.Frames) bytes += frame.size();
  run.BytesPerSeatSecond =
      static_cast<double>(bytes) / people / (static_cast<double>(h.Now) / 1000);
  // No frame to a seat ever held a token but its own.
  for (auto& [conn, c] : h.Clients) {
    for (const TToken& token : h.Tokens.Issued) {
      if (token == c.Token) continue;
      for (const auto& frame : c.Frames)
        EXPECT_EQ(std::search(frame.begin(), frame.end(), token.begin(), token.end()), frame.end())
            << "conn " << conn << " was told another's token";
    }
  }
  return run;
}

TEST(Games, WholeGamesTellEachSeatOnlyWhatItSees) {
  struct TCase {
    uint32_t Seed;
    int People;
    bool Comings;
  };
  const TCase cases[] = {{1, 1, false}, {2, 2, false}, {3, 3, true},
                         {4, 4, false}, {5, 4, true},  {6, 2, true}};
  for (const TCase& c : cases) {
    const TGameRun run = PlayWholeGame(c.Seed, c.People, c.Comings);
    EXPECT_TRUE(run.Over) << "seed " << c.Seed << " did not finish its game";
    EXPECT_GE(run.Rounds, 2) << "seed " << c.Seed;
    EXPECT_GT(run.Messages, 300) << "seed " << c.Seed;
    // Whole views each time still keep a person's share of the wire small.
    EXPECT_LT(run.BytesPerSeatSecond, 2048) << "seed " << c.Seed;
    printf("seed %u, %d people, level %u: %d rounds, %d messages, %.0f bytes/s to each person\n",
           c.Seed, c.People, 6 + c.Seed % 5, run.Rounds, run.Messages, run.BytesPerSeatSecond);
  }
}

}  // namespace
