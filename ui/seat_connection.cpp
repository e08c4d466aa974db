#include "ui/seat_connection.h"

#include <QUrlQuery>
#include <vector>

#include "session/dialogs.h"
#include "ui/mainwin.h"

std::optional<QUrl> TSeatConnection::SocketUrl(const QString& link) {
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

TSeatConnection::TSeatConnection(TMainwin& window, const QUrl& socket, const std::string& name)
    : Window(window), Socket(socket), Name(name) {
  Seat = std::make_unique<TOnlineSeat>(Window.Session, [this](const std::vector<uint8_t>& bytes) {
    Connection.sendBinaryMessage(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size())));
  });
  connect(&Window, &TMainwin::TableNews, this, &TSeatConnection::Changed);
  connect(&Connection, &QWebSocket::connected, this, &TSeatConnection::Opened);
  connect(&Connection, &QWebSocket::disconnected, this, &TSeatConnection::Closed);
  // A connection that never opened ends with an error alone.
  connect(&Connection, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this] {
    if (Connection.state() == QAbstractSocket::UnconnectedState) Closed();
  });
  connect(&Connection, &QWebSocket::binaryMessageReceived, this, &TSeatConnection::Message);
  // A text frame is nothing this protocol sends: the server is not ours.
  connect(&Connection, &QWebSocket::textMessageReceived, this, [this] { Connection.abort(); });
  Retry.setSingleShot(true);
  connect(&Retry, &QTimer::timeout, this, &TSeatConnection::Open);
  Open();
}

TSeatConnection::~TSeatConnection() {
  Connection.disconnect(this);
  Connection.abort();
}

QString TSeatConnection::Where() const {
  return Socket.host() + (Socket.port() > 0 ? QString(":%1").arg(Socket.port()) : QString());
}

void TSeatConnection::Open() {
  Attempt = true;
  Connection.open(Socket);
}

void TSeatConnection::Opened() {
  Retry.stop();
  if (Seated && !Seat->TokenRefused()) {
    Seat->Rejoin(Seat->Token());
  } else if (!Seat->Join(Name)) {
    Attempt = false;
    Connection.abort();
    emit Failed(
        "quorvane: a name at a table is 1 to 16 bytes that show as written: no control or bidi "
        "characters, spaces only between words, not CPU 1-3, Computer or Human");
  }
}

void TSeatConnection::Closed() {
  // The socket may say so twice, by its error and by its end.
  if (!Attempt) return;
  Attempt = false;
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
  if (LostFor.elapsed() >= online::AwayMs) {
    emit Failed(QString("quorvane: lost the table's server at %1").arg(Where()));
    return;
  }
  Retry.start(static_cast<int>(online::RetryMs));
}

void TSeatConnection::Message(const QByteArray& bytes) {
  if (!Seat->Receive(reinterpret_cast<const uint8_t*>(bytes.data()),
                     static_cast<size_t>(bytes.size()))) {
    // Not a message of this game's server: nothing more from it is read.
    Connection.abort();
    return;
  }
  if (Seat->Seat() != 0) Seated = true;
}

void TSeatConnection::Changed() {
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
  Window.setWindowTitle(QString("%1 - %2").arg(AppTitle, names.join(", ")));
}
