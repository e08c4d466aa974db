#include "ui/table_seat.h"

#include <QApplication>
#include <QUrlQuery>
#include <vector>

#include "ui/mainwin.h"

namespace {

constexpr const char* Title = "Quorvane for Windows";

}  // namespace

std::optional<QUrl> TTableSeat::SocketUrl(const QString& link) {
  const QUrl url(link.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if (scheme != "http" && scheme != "https") return std::nullopt;
  const QString code = QUrlQuery(url).queryItemValue("table");
  if (code.isEmpty()) return std::nullopt;
  // The server answers the tables beside the page, as the page finds them:
  // a proxy may serve both under a folder of its own.
  QUrlQuery query;
  query.addQueryItem("code", code);
  QUrl table("table");
  table.setQuery(query);
  QUrl socket = url.resolved(table);
  socket.setScheme(scheme == "https" ? "wss" : "ws");
  socket.setFragment({});
  return socket;
}

TTableSeat::TTableSeat(TMainwin& window, const QUrl& socket, const std::string& name)
    : Window(window), Socket(socket), Name(name) {
  Seat = std::make_unique<TOnlineTable>(Window.Session, [this](const std::vector<uint8_t>& bytes) {
    Connection.sendBinaryMessage(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size())));
  });
  Window.Seat = this;
  connect(&Connection, &QWebSocket::connected, this, &TTableSeat::Opened);
  connect(&Connection, &QWebSocket::disconnected, this, &TTableSeat::Closed);
  // A connection that never opened ends with an error alone.
  connect(&Connection, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this] {
    if (Connection.state() == QAbstractSocket::UnconnectedState) Closed();
  });
  connect(&Connection, &QWebSocket::binaryMessageReceived, this, &TTableSeat::Message);
  // A text frame is nothing this protocol sends: the server is not ours.
  connect(&Connection, &QWebSocket::textMessageReceived, this, [this] { Connection.abort(); });
  Later.setSingleShot(true);
  Later.setInterval(50);
  connect(&Later, &QTimer::timeout, this, &TTableSeat::Deliver);
  Retry.setSingleShot(true);
  connect(&Retry, &QTimer::timeout, this, &TTableSeat::Open);
  Open();
}

TTableSeat::~TTableSeat() {
  Window.Seat = nullptr;
  Connection.disconnect(this);
  Connection.abort();
}

QString TTableSeat::Where() const {
  return Socket.host() + (Socket.port() > 0 ? QString(":%1").arg(Socket.port()) : QString());
}

void TTableSeat::Open() {
  Attempt = true;
  Connection.open(Socket);
}

void TTableSeat::Opened() {
  Retry.stop();
  if (Seated && !Seat->TokenRefused()) {
    Seat->Rejoin(Seat->Token());
  } else if (!Seat->Join(Name)) {
    Attempt = false;
    Connection.abort();
    emit Failed("quorvane: a name at a table is 1 to 16 bytes, no control characters");
  }
}

void TTableSeat::Closed() {
  // The socket may say so twice, by its error and by its end.
  if (!Attempt) return;
  Attempt = false;
  Waiting.clear();
  Later.stop();
  if (!Seated) {
    const QString why =
        Seat->Full() ? QString("the table at %1 is full").arg(Where())
        : Connection.error() == QAbstractSocket::UnknownSocketError
            ? QString("the server at %1 closed the table's connection").arg(Where())
            : QString("cannot sit at the table at %1: %2").arg(Where(), Connection.errorString());
    emit Failed("quorvane: " + why);
    return;
  }
  if (Seat->Connected()) {
    // Just lost: straight back, then once a second while the server keeps
    // the seat.
    Seat->Lost();
    LostFor.start();
    Retry.start(0);
    return;
  }
  if (LostFor.elapsed() >= RejoinMs) {
    emit Failed(QString("quorvane: lost the table's server at %1").arg(Where()));
    return;
  }
  Retry.start(RetryMs);
}

void TTableSeat::Message(const QByteArray& bytes) {
  Waiting.push_back(bytes);
  Deliver();
}

void TTableSeat::Deliver() {
  // A message that opened a dialog is still being handled while it is open.
  if (Delivering) return;
  if (QApplication::activeModalWidget() != nullptr) {
    Later.start();
    return;
  }
  Delivering = true;
  while (!Waiting.empty() && Connection.isValid()) {
    const QByteArray bytes = Waiting.front();
    Waiting.pop_front();
    if (!Seat->Receive(reinterpret_cast<const uint8_t*>(bytes.data()),
                       static_cast<size_t>(bytes.size()))) {
      // Not a message of this game's server: nothing more from it is read.
      Waiting.clear();
      Connection.abort();
      break;
    }
    if (Seat->Seat() != 0) Seated = true;
    if (QApplication::activeModalWidget() != nullptr) break;
  }
  Delivering = false;
  if (!Waiting.empty()) Later.start();
}

void TTableSeat::Changed() {
  if (Seat->Full() && !Seated) {
    Connection.close();
    return;
  }
  // Who sits where, in the seats' order from this one, the host marked.
  QStringList names;
  const online::TSeatList& seats = Seat->Seats();
  for (size_t place = 0; place < seats.Places.size(); ++place) {
    const online::TSeatInfo& info = seats.Places[place];
    QString name = info.Kind == online::TSeatKind::Computer ? QString("CPU")
                                                            : QString::fromStdString(info.Name);
    if (info.Kind == online::TSeatKind::Away) name += " (away)";
    if (seats.Host == place + 1) name += " (host)";
    names << name;
  }
  Window.setWindowTitle(QString("%1 - %2").arg(Title, names.join(", ")));
}
