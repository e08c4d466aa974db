#include "server/server.h"

#include <array>
#include <boost/asio/read.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/connection.h"
#include "server/proxy_header.h"
#include "server/source.h"

namespace server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// A connection from the proxy in front, until its PROXY header says whose
// it is: then it is admitted as that client's. The proxy's own health checks
// say they are its own, and end there.
class TProxyRead : public TLive, public std::enable_shared_from_this<TProxyRead> {
 public:
  TProxyRead(tcp::socket socket, TServer& server, std::string peer)
      : Socket(std::move(socket)),
        Timer(Socket.get_executor()),
        Server(server),
        Peer(std::move(peer)) {
    Server.Add(this);
  }
  ~TProxyRead() override { Server.Remove(this); }

  void Start() {
    Timer.expires_after(std::chrono::milliseconds(Server.Limits().RequestTimeoutMs));
    Timer.async_wait([self = shared_from_this()](boost::system::error_code error) {
      if (!error) self->Abort();
    });
    asio::async_read(Socket, asio::buffer(Header.data(), ProxyFixedSize),
                     [self = shared_from_this()](boost::system::error_code error, size_t) {
                       self->OnFixed(error);
                     });
  }

  void Abort() override {
    boost::system::error_code ignored;
    Socket.close(ignored);
    Timer.cancel();
  }

 private:
  void OnFixed(boost::system::error_code error) {
    if (error) return Abort();  // a health check that only connects, or a timeout
    const int body = ProxyBodySize(std::span(Header).first<ProxyFixedSize>());
    if (body < 0) return Refuse();
    asio::async_read(Socket,
                     asio::buffer(Header.data() + ProxyFixedSize, static_cast<size_t>(body)),
                     [self = shared_from_this(), body](boost::system::error_code e, size_t) {
                       if (e) return self->Abort();
                       self->OnWhole(ProxyFixedSize + static_cast<size_t>(body));
                     });
  }

  void OnWhole(size_t size) {
    Timer.cancel();
    const TProxied proxied = ParseProxyHeader(std::span(Header).first(size));
    if (proxied.Kind == TProxied::Bad) return Refuse();
    if (Server.Stopping()) return Abort();
    // The proxy speaking for itself is a connection like any other of its.
    Server.Admit(std::move(Socket), proxied.Kind == TProxied::Client ? proxied.Address : Peer);
  }

  void Refuse() {
    Server.Note(Peer, "connection from " + Peer + " closed: no PROXY protocol v2 header");
    Abort();
  }

  tcp::socket Socket;
  asio::steady_timer Timer;
  TServer& Server;
  std::string Peer;
  std::array<uint8_t, ProxyFixedSize + ProxyMaxBody> Header{};
};

}  // namespace

void Log(std::string_view line) {
  std::string text = "quorvane-server: ";
  text += line;
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
}

TAdmission::TAdmission(TServer& server, std::string source, bool reserve)
    : Server(&server), Source(std::move(source)), InReserve(reserve) {
  Server->PerAddress[Source] += 1;
  Server->Connections += 1;
  if (InReserve) Server->Reserved.push_back(this);
}

void TAdmission::Seated() {
  if (!InReserve || Released) return;
  InReserve = false;
  Server->Reserved.remove(this);
  // A seat taken back does not count against its source's next return.
  Server->LastReserved.erase(Source);
}

void TAdmission::Release() {
  if (std::exchange(Released, true)) return;
  const auto it = Server->PerAddress.find(Source);
  if (it != Server->PerAddress.end() && --it->second == 0) Server->PerAddress.erase(it);
  Server->Connections -= 1;
  if (InReserve) Server->Reserved.remove(this);
}

TServer::TServer(asio::io_context& io, const TOptions& options)
    : Loop(io),
      Options(options),
      Acceptor(io),
      Clock(io),
      AcceptRetry(io),
      Started(std::chrono::steady_clock::now()),
      TableSet(options.Limits, options.CodePrefix),
      Gate(options.Limits.LogEveryMs, options.Limits.LogBurst) {
  if (!options.Page.empty()) {
    char* real = ::realpath(options.Page.c_str(), nullptr);
    if (real != nullptr) {
      PageRoot = real;
      std::free(real);
    }
  }
  const tcp::endpoint at(asio::ip::make_address(options.Host), options.Port);
  Acceptor.open(at.protocol());
  Acceptor.set_option(tcp::acceptor::reuse_address(true));
  Acceptor.bind(at);
  Acceptor.listen();
}

int64_t TServer::Now() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               Started)
      .count();
}

void TServer::Start() { Accept(); }

void TServer::Accept() {
  Acceptor.async_accept([this](boost::system::error_code error, tcp::socket socket) {
    if (Ending) return;
    if (error) {
      // Out of descriptors, most likely: try again shortly rather than spin.
      Log("accept failed: " + error.message());
      AcceptRetry.expires_after(std::chrono::milliseconds(100));
      AcceptRetry.async_wait([this](boost::system::error_code e) {
        if (!e && !Ending) Accept();
      });
      return;
    }
    boost::system::error_code e;
    const tcp::endpoint peer = socket.remote_endpoint(e);
    if (!e) {
      if (Options.ProxyProtocol)
        std::make_shared<TProxyRead>(std::move(socket), *this, peer.address().to_string())->Start();
      else
        Admit(std::move(socket), peer.address().to_string());
    }
    Accept();
  });
}

void TServer::Admit(tcp::socket socket, const std::string& address) {
  const std::string source = SourceOf(address);
  const auto count = PerAddress.find(source);
  const auto refuse = [&](const char* why) {
    Note(source, "connection from " + source + " refused: " + why);
    boost::system::error_code ignored;
    socket.close(ignored);
  };
  if (count != PerAddress.end() && count->second >= Limits().MaxConnectionsPerAddress)
    return refuse("too many connections from there");
  bool reserve = false;
  if (Connections >= Limits().MaxConnections) {
    // Over the cap, only room for seats coming back, and each source may
    // take a place there once in SitDownMs: however many sources one person
    // has, a place lasts long enough for a player's Rejoin to come. When the
    // room is full, a newcomer takes the oldest place.
    const int64_t now = Now();
    int64_t& last = LastReserved[source];
    if (last > 0 && now - last < Limits().SitDownMs) return refuse("too many connections");
    last = std::max<int64_t>(now, 1);
    if (LastReserved.size() > 4 * Limits().ReservedForRejoin + 1024)
      std::erase_if(LastReserved,
                    [&](const auto& s) { return now - s.second >= Limits().SitDownMs; });
    if (Reserved.size() >= Limits().ReservedForRejoin) {
      if (Reserved.empty()) return refuse("too many connections");
      TAdmission* oldest = Reserved.front();
      TLive* holder = oldest->Holder;
      oldest->Release();
      if (holder != nullptr) holder->Abort();
    }
    reserve = true;
  }
  StartConnection(std::move(socket), *this, std::make_shared<TAdmission>(*this, source, reserve));
}

void TServer::Note(const std::string& source, std::string_view line) {
  if (const auto text = Gate.Line(source, line, Now())) Log(*text);
}

void TServer::Rearm() {
  const int64_t hint = TableSet.TakeWakeHint();
  if (hint < 0 || Ending) return;
  if (Armed >= 0 && Armed <= hint) return;
  Arm(hint);
}

void TServer::Arm(int64_t at) {
  Armed = at;
  Clock.expires_at(Started + std::chrono::milliseconds(at));
  Clock.async_wait([this](boost::system::error_code error) {
    if (error || Ending) return;
    OnTimer();
  });
}

void TServer::OnTimer() {
  const int64_t now = Now();
  Armed = -1;
  const int64_t next = TableSet.Tick(now);
  // Nothing to run and no deadline: the loop sleeps until the next event.
  if (next >= 0) Arm(std::max(next, now + 1));
}

void TServer::Shutdown() {
  Ending = true;
  boost::system::error_code error;
  Acceptor.close(error);
  Clock.cancel();
  AcceptRetry.cancel();
  // Aborting may end a connection at once, which takes it out of the set.
  const std::vector<TLive*> lives(Lives.begin(), Lives.end());
  for (TLive* live : lives)
    if (Lives.contains(live)) live->Abort();
}

}  // namespace server
