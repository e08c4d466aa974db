#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <memory>
#include <optional>
#include <string>

#include "seat/online_seat.h"

class TMainwin;

// The desktop window at an online table: the WebSocket to the table's
// server, the seat on the window's session, and the way back to it after a
// lost connection. Everything the table does on screen is the session's.
class TSeatConnection : public QObject {
  Q_OBJECT

 public:
  // The socket's address for a table's link as the page shares it,
  // http(s)://HOST[:PORT]/[PATH]?table=CODE; nothing for anything else.
  static std::optional<QUrl> SocketUrl(const QString& link);

  // Sits at the table under `name` on `window`'s session once the socket opens.
  TSeatConnection(TMainwin& window, const QUrl& socket, const std::string& name);
  ~TSeatConnection() override;

  const TOnlineSeat& OnlineSeat() const { return *Seat; }

 signals:
  // The table can't be sat at, or was lost for good: one line saying why.
  void Failed(const QString& line);

 private:
  void Open();
  void Opened();
  void Closed();
  void Message(const QByteArray& bytes);
  // What changed beside the table (the window's TableNews).
  void Changed();
  QString Where() const;

  TMainwin& Window;
  QUrl Socket;
  std::string Name;
  // A child, so that a test can find it and cut it.
  QWebSocket Connection{QString(), QWebSocketProtocol::VersionLatest, this};
  std::unique_ptr<TOnlineSeat> Seat;
  QTimer Retry;  // runs only while the connection is lost
  QElapsedTimer LostFor;
  bool Seated = false;
  bool Attempt = false;  // the socket was opened and has not been seen to end
};
