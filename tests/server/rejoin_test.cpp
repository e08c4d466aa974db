// A reload over real sockets: a new socket with the seat's token is back in
// the seat, whether the old one has ended yet or not, and sees the table.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "online/seat_view.h"
#include "tests/server/harness.h"
#include "tests/server/raw.h"
#include "tests/server/seated.h"

namespace servertest {
namespace {

TEST(Rejoin, ANewSocketTakesTheSeatBack) {
  for (const bool oldStillOpen : {false, true}) {
    SCOPED_TRACE(oldStillOpen ? "old socket still open" : "old socket ended");
    TRunning server;
    const std::string code = CreateTable(server.Port());
    ASSERT_FALSE(code.empty());
    TSeated ann;
    std::optional<TSeated> bob(std::in_place);
    ASSERT_TRUE(ann.Join(server.Port(), code, "Ann"));
    ASSERT_TRUE(bob->Join(server.Port(), code, "Bob"));
    ann.Client.Send(online::TNewGame{});
    ASSERT_TRUE(bob->PumpUntil([&] { return bob->View.Phase == online::TPhase::Running; }));
    const uint8_t seat = bob->Seat;
    const online::TToken token = bob->Token;
    if (!oldStillOpen) bob.reset();

    TSeated again;
    ASSERT_TRUE(again.Rejoin(server.Port(), code, token));
    EXPECT_EQ(again.Seat, seat);
    EXPECT_EQ(again.Token, token);
    // The older socket on the seat is closed, not left to speak for it.
    if (oldStillOpen) {
      EXPECT_TRUE(bob->Client.WaitEnded());
    }
    ASSERT_TRUE(again.PlayOn());
    online::TView expected;
    server.OnLoop([&](server::TTableRegistry& tables) {
      const server::TTable* table = tables.Find(code);
      EXPECT_EQ(table->Kind(seat), online::TSeatKind::Human);
      expected = online::SeatView(table->Game(), seat, table->Phase(), table->Deal(), 0);
    });
    const auto same = [&] {
      online::TView seen = again.View;
      seen.Ack = 0;
      return seen == expected;
    };
    EXPECT_TRUE(same() || again.PumpUntil(same));
    EXPECT_EQ(again.Client.BadFrames(), 0);
  }
}

}  // namespace
}  // namespace servertest
