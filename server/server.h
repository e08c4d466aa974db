#pragma once

// The server's one event loop: it listens, admits connections (so many per
// address), runs the tables' clock only while some table needs it, and ends
// everything on shutdown. The connections themselves are connection.cpp's.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "server/options.h"
#include "server/source.h"
#include "server/table_registry.h"

namespace server {

// One line on stderr. Never a table's code or a seat's token.
void Log(std::string_view line);

class TServer;

class TLive;

// A connection's place in its source's count and the server's, given back
// when it ends (or when the server takes it back to make room). Shared by
// whoever holds the connection: the page's side, then the table socket.
class TAdmission {
 public:
  TAdmission(TServer& server, std::string source, bool reserve);
  TAdmission(const TAdmission&) = delete;
  TAdmission& operator=(const TAdmission&) = delete;
  ~TAdmission() { Release(); }
  const std::string& Where() const { return Source; }
  // Let in over MaxConnections, in the room kept for seats coming back.
  bool Reserve() const { return InReserve; }
  // Who holds the connection now, to end it if the room is needed.
  void HeldBy(TLive* live) { Holder = live; }
  // The connection took back a seat: it stays, and leaves the room kept.
  void Seated();

 private:
  friend class TServer;
  void Release();
  TServer* Server;
  std::string Source;
  bool InReserve;
  bool Released = false;
  TLive* Holder = nullptr;
};

// A connection, as shutdown ends it.
class TLive {
 public:
  virtual ~TLive() = default;
  virtual void Abort() = 0;
};

class TServer {
 public:
  // Listens at once; throws boost::system::system_error if it cannot.
  TServer(boost::asio::io_context& io, const TOptions& options);
  TServer(const TServer&) = delete;
  TServer& operator=(const TServer&) = delete;

  uint16_t Port() const { return Acceptor.local_endpoint().port(); }
  void Start();
  // Stops listening and ends every connection, so that the loop's run()
  // returns. Call it on the loop.
  void Shutdown();
  bool Stopping() const { return Ending; }

  TTableRegistry& Tables() { return TableSet; }
  const TLimits& Limits() const { return Options.Limits; }
  const std::string& Page() const { return PageRoot; }
  boost::asio::io_context& Io() { return Loop; }
  // Milliseconds on the steady clock since the server started.
  int64_t Now() const;
  // After every event handed to the tables: wakes the clock if a table
  // needs it sooner.
  void Rearm();

  // A connection from `address`, if its source's count and the server's
  // allow one more.
  void Admit(boost::asio::ip::tcp::socket socket, const std::string& address);
  // Log()'s line about `source` passing a limit, unless that source has
  // been logged often enough lately (TLimits::LogEveryMs).
  void Note(const std::string& source, std::string_view line);

  // Connections admitted and not yet ended, and of those, the ones in the
  // room kept for seats coming back.
  size_t OpenConnections() const { return Connections; }
  size_t ReservedConnections() const { return Reserved.size(); }

  void Add(TLive* live) { Lives.insert(live); }
  void Remove(TLive* live) { Lives.erase(live); }

 private:
  friend class TAdmission;
  void Accept();
  void Arm(int64_t at);
  void OnTimer();

  boost::asio::io_context& Loop;
  TOptions Options;
  std::string PageRoot;
  boost::asio::ip::tcp::acceptor Acceptor;
  boost::asio::steady_timer Clock;
  boost::asio::steady_timer AcceptRetry;
  std::chrono::steady_clock::time_point Started;
  int64_t Armed = -1;  // when the clock is due; -1 not armed
  TTableRegistry TableSet;
  std::map<std::string, size_t> PerAddress;
  size_t Connections = 0;
  // Connections let in over MaxConnections that hold no seat yet, oldest first.
  std::list<TAdmission*> Reserved;
  std::map<std::string, int64_t> LastReserved;  // when each source last took a place there
  TLogGate Gate;
  std::set<TLive*> Lives;
  bool Ending = false;
};

}  // namespace server
