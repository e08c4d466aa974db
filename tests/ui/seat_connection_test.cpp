// The desktop window at an online table, against a real server on
// 127.0.0.1 in the test's process: the link, the seat, play that agrees with
// the server, the way back after a cut, and one clear line when the table
// can't be sat at.
#include "ui/seat_connection.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QWebSocket>
#include <deque>
#include <functional>
#include <optional>

#include "display/layout.h"
#include "online/seat_view.h"
#include "server/table.h"
#include "tests/server/harness.h"
#include "tests/server/raw.h"
#include "tests/server/seated.h"
#include "tests/ui/modal_answer.h"
#include "ui/mainwin.h"

namespace {

using online::TPhase;
using online::TSeatKind;

TEST(SeatConnection, TurnsAPagesLinkIntoTheTablesSocket) {
  const struct {
    const char* Link;
    const char* Socket;  // nullptr: not a table's link
  } cases[] = {
      {"http://192.168.1.5:8000/?table=abcdefghjk", "ws://192.168.1.5:8000/table?code=abcdefghjk"},
      {"https://cards.example.org/?table=abcdefghjk",
       "wss://cards.example.org/table?code=abcdefghjk"},
      {"  http://[::1]:8000/index.html?x=1&table=k2&y=2  ", "ws://[::1]:8000/table?code=k2"},
      {"HTTP://host/?table=abc", "ws://host/table?code=abc"},
      {"https://host/cards/?table=abc#x", "wss://host/cards/table?code=abc"},
      {"http://host:8000/", nullptr},
      {"http://host:8000/?table=", nullptr},
      {"ftp://host/?table=abc", nullptr},
      {"file:///tmp/?table=abc", nullptr},
      {"host:8000/?table=abc", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<QUrl> socket = TSeatConnection::SocketUrl(c.Link);
    ASSERT_EQ(socket.has_value(), c.Socket != nullptr) << c.Link;
    if (socket) {
      EXPECT_EQ(socket->toString().toStdString(), c.Socket) << c.Link;
    }
  }
}

// Runs Qt's events until `done` holds; false after 10 s.
bool Soon(const std::function<bool()>& done) {
  QElapsedTimer since;
  since.start();
  while (!done()) {
    if (since.elapsed() > 10'000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A fast person's pace: on the loopback the server answers at once, so acts
// made on each answer would pass the server's limit of messages a second and
// lose the connection. Ready waits until one more act keeps to two thirds of
// that limit in every second; Sent counts an act that went out.
class TPace {
 public:
  TPace() { Clock.start(); }
  void Ready() {
    while (Acts.size() >= Limit) {
      if (Clock.elapsed() - Acts.front() > 1000) {
        Acts.pop_front();
      } else {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
      }
    }
  }
  void Sent() { Acts.push_back(Clock.elapsed()); }

 private:
  static constexpr size_t Limit = server::TTable::MaxMessagesPerSecond * 2 / 3;
  QElapsedTimer Clock;
  std::deque<qint64> Acts;
};

QUrl SocketOf(uint16_t port, const std::string& code) {
  return *TSeatConnection::SocketUrl(
      QString("http://127.0.0.1:%1/?table=%2").arg(port).arg(QString::fromStdString(code)));
}

// A window seated at a fresh table, the host there, with what it failed with.
struct TSeatedWindow {
  servertest::TRunning Server;
  std::string Code = servertest::CreateTable(Server.Port());
  TMainwin Window;
  std::optional<TSeatConnection> Seat;
  QString Failure;

  void Sit(const QUrl& socket, const std::string& name = "Desk") {
    Seat.emplace(Window, socket, name);
    QObject::connect(&*Seat, &TSeatConnection::Failed,
                     [this](const QString& line) { Failure = line; });
  }
  // The window's shown table is the server's table from the window's seat.
  bool AgreesWithServer() {
    online::TView expected;
    Server.OnLoop([&](server::TTableRegistry& tables) {
      const server::TTable* table = tables.Find(Code);
      expected = online::SeatView(table->Game(), Seat->OnlineSeat().Seat(), table->Phase(),
                                  table->Deal(), 0);
    });
    online::TView shown = Seat->OnlineSeat().Shown();
    shown.Ack = 0;
    return shown == expected;
  }
  TSeatKind KindOnServer(uint8_t seat) {
    TSeatKind kind{};
    Server.OnLoop([&](server::TTableRegistry& tables) { kind = tables.Find(Code)->Kind(seat); });
    return kind;
  }
};

TEST(SeatConnection, TheWindowPlaysAtATableAndComesBackAfterACut) {
  TSeatedWindow t;
  ASSERT_FALSE(t.Code.empty());
  t.Sit(SocketOf(t.Server.Port(), t.Code));
  ASSERT_TRUE(Soon([&] { return t.Seat->OnlineSeat().Seat() != 0; })) << t.Failure.toStdString();
  servertest::TSeated bob;
  ASSERT_TRUE(bob.Join(t.Server.Port(), t.Code, "Bob"));
  ASSERT_TRUE(Soon([&] { return t.Window.windowTitle().contains("Bob"); }));
  EXPECT_EQ(t.Window.windowTitle(), "Quorvane for Windows - Desk (host), Bob, CPU, CPU");

  // The window sat first: its menu starts the game on the server.
  t.Window.Session.Command(TMenuId::NewGame);
  ASSERT_TRUE(Soon([&] { return t.Seat->OnlineSeat().Phase() == TPhase::Running; }));
  // Its own cards, laid where they fit by the session's hand, land on the
  // server's table.
  // Each act waits for the server's answer and keeps a person's pace.
  TPace pace;
  int laid = 0;
  for (int tries = 0; tries < 100 && laid < 3; ++tries) {
    for (uint16_t slot = 1; slot <= 5; ++slot) {
      pace.Ready();
      if (t.Window.Session.LayWhereItFits(slot) == 0) continue;
      pace.Sent();
      ++laid;
      ASSERT_TRUE(Soon([&] { return t.AgreesWithServer(); }));
    }
    const TPos stock = SlotPos[1][StockSlot];
    pace.Ready();
    pace.Sent();
    t.Window.Session.TableMouseDown(TButton::Right, stock.x + 5, stock.y + 5);
    t.Window.Session.TablaeMouseUp(TButton::Right, stock.x + 5, stock.y + 5);
    ASSERT_TRUE(Soon([&] { return t.AgreesWithServer(); }));
  }
  EXPECT_GT(laid, 0);
  EXPECT_EQ(t.KindOnServer(t.Seat->OnlineSeat().Seat()), TSeatKind::Human);

  // The connection is cut: the seat waits, away, and the window is back in it.
  const uint8_t seat = t.Seat->OnlineSeat().Seat();
  t.Seat->findChild<QWebSocket*>()->abort();
  EXPECT_TRUE(Soon([&] {
    return t.KindOnServer(seat) == TSeatKind::Human && t.Seat->OnlineSeat().Connected();
  }));
  EXPECT_EQ(t.Seat->OnlineSeat().Seat(), seat);
  EXPECT_TRUE(Soon([&] { return t.AgreesWithServer(); }));
  EXPECT_TRUE(t.Failure.isEmpty()) << t.Failure.toStdString();

  // Closing the window mid-round asks first: Yes plays on, No leaves.
  ASSERT_EQ(t.Seat->OnlineSeat().Phase(), TPhase::Running);
  t.Window.show();
  AnswerNextModal([](QWidget* modal) { ClickButton(modal, "&Ja"); });
  t.Window.close();
  EXPECT_TRUE(t.Window.isVisible());
  AnswerNextModal([](QWidget* modal) { ClickButton(modal, "&Nein"); });
  t.Window.close();
  EXPECT_FALSE(t.Window.isVisible());
}

TEST(SeatConnection, SaysInOneLineWhyItCannotSit) {
  // A port nobody listens on.
  uint16_t closed = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    closed = probe.serverPort();
  }
  {
    TSeatedWindow t;
    t.Sit(SocketOf(closed, "abcdefghjk"));
    ASSERT_TRUE(Soon([&] { return !t.Failure.isEmpty(); }));
    EXPECT_TRUE(t.Failure.startsWith(
        QString("quorvane: cannot sit at the table at 127.0.0.1:%1: ").arg(closed)))
        << t.Failure.toStdString();
  }
  {
    TSeatedWindow t;
    t.Sit(SocketOf(t.Server.Port(), "nosuchcode"));
    ASSERT_TRUE(Soon([&] { return !t.Failure.isEmpty(); }));
    EXPECT_TRUE(t.Failure.startsWith("quorvane: cannot sit at the table at 127.0.0.1:"))
        << t.Failure.toStdString();
  }
  {
    TSeatedWindow t;
    servertest::TSeated others[4];
    for (int i = 0; i < 4; ++i)
      ASSERT_TRUE(others[i].Join(t.Server.Port(), t.Code, "P" + std::to_string(i)));
    t.Sit(SocketOf(t.Server.Port(), t.Code));
    ASSERT_TRUE(Soon([&] { return !t.Failure.isEmpty(); }));
    EXPECT_EQ(t.Failure.toStdString(),
              "quorvane: the table at 127.0.0.1:" + std::to_string(t.Server.Port()) + " is full");
  }
  {
    TSeatedWindow t;
    t.Sit(SocketOf(t.Server.Port(), t.Code), std::string(17, 'x'));
    ASSERT_TRUE(Soon([&] { return !t.Failure.isEmpty(); }));
    EXPECT_EQ(t.Failure.toStdString(),
              "quorvane: a name at a table is 1 to 16 bytes that show as written: no control or "
              "bidi characters, spaces only between words, not CPU 1-3, Computer or Human");
  }
}

}  // namespace
