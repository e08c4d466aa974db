#include "tests/server/fault_proxy.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace servertest {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using TClock = std::chrono::steady_clock;

namespace {

struct TDelay {
  std::atomic<int> Ms{0};
  std::atomic<int> JitterMs{0};
};

// Shared by all links of one proxy; in each pair, index 0 is Up and 1 is Down, as Index gives
// them.
struct TShared {
  TDelay Delay[2];
  std::atomic<int64_t> StallUntil{0};  // TClock ticks
  std::atomic<uint64_t> Read[2] = {0, 0};
  std::atomic<uint64_t> Passed[2] = {0, 0};
  std::mt19937 Jitter{28};  // the loop's thread alone draws
};

// One connection: the client's socket, the server's, and a queue each way.
class TLink : public std::enable_shared_from_this<TLink> {
 public:
  TLink(asio::io_context& io, tcp::socket client, TShared& shared)
      : Client(std::move(client)), Server(io), Shared(shared), Ways{TWayState(io), TWayState(io)} {}

  void Start(uint16_t serverPort) {
    // The pending handlers hold the only lasting references to a link, so it is destroyed once
    // none is left.
    auto self = shared_from_this();
    Server.async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), serverPort),
                         [self](boost::system::error_code error) {
                           if (error) return self->Close();
                           self->ReadFrom(TWay::Up);
                           self->ReadFrom(TWay::Down);
                         });
  }

  void Close() {
    // Errors on either way and a cut can all lead here, so a second call must do nothing. Handlers
    // still pending run afterwards, which is why they check Closed first.
    if (Closed) return;
    Closed = true;
    boost::system::error_code ignored;
    Client.close(ignored);
    Server.close(ignored);
    for (auto& way : Ways) way.Timer.cancel();
  }

 private:
  struct TChunk {
    TClock::time_point Due;
    std::vector<uint8_t> Bytes;
  };
  struct TWayState {
    explicit TWayState(asio::io_context& io) : Timer(io) {}
    std::array<uint8_t, 4096> Buffer{};
    std::deque<TChunk> Queue;
    TClock::time_point LastDue{};
    asio::steady_timer Timer;
    // True while the front chunk waits for its time as well as during the write, so that each way
    // has at most one timer wait or write under way.
    bool Writing = false;
    bool Ended = false;  // the source has no more to say
  };

  static int Index(TWay way) { return way == TWay::Up ? 0 : 1; }
  tcp::socket& From(TWay way) { return way == TWay::Up ? Client : Server; }
  tcp::socket& To(TWay way) { return way == TWay::Up ? Server : Client; }

  void ReadFrom(TWay way) {
    auto self = shared_from_this();
    TWayState& w = Ways[Index(way)];
    From(way).async_read_some(asio::buffer(w.Buffer), [self, way](boost::system::error_code error,
                                                                  size_t n) {
      if (self->Closed) return;
      TWayState& s = self->Ways[Index(way)];
      if (error) {
        // Chunks already queued are still sent: Pump closes the link when the queue is empty.
        s.Ended = true;
        if (!s.Writing) self->Close();
        return;
      }
      TShared& shared = self->Shared;
      shared.Read[Index(way)] += n;
      const TDelay& delay = shared.Delay[Index(way)];
      const int jitter = delay.JitterMs;
      const int drawn =
          jitter == 0 ? 0 : std::uniform_int_distribution<int>(-jitter, jitter)(shared.Jitter);
      // With 50 ms and a jitter of 20, a chunk is held 30 to 70 ms; a draw that would go below
      // zero means no delay.
      const auto due = TClock::now() + std::chrono::milliseconds(std::max(0, delay.Ms + drawn));
      // Keeps the order: if one chunk is due at 70 ms and the next, read at 10, draws 30, its 40
      // is raised to 70.
      s.LastDue = std::max(s.LastDue, due);
      s.Queue.push_back({s.LastDue, std::vector<uint8_t>(s.Buffer.begin(), s.Buffer.begin() + n)});
      if (!s.Writing) self->Pump(way);
      self->ReadFrom(way);
    });
  }

  // Passes the queue's front on once it is due and no stall holds it.
  void Pump(TWay way) {
    TWayState& w = Ways[Index(way)];
    if (Closed) return;
    if (w.Queue.empty()) {
      w.Writing = false;
      if (w.Ended) Close();
      return;
    }
    w.Writing = true;
    // Looked up on every call, and the timer's handler calls Pump again, so a stall set during a
    // wait still holds the chunk. A write already begun is not held.
    const auto stall = TClock::time_point(TClock::duration(Shared.StallUntil.load()));
    const auto at = std::max(w.Queue.front().Due, stall);
    auto self = shared_from_this();
    if (at > TClock::now()) {
      w.Timer.expires_at(at);
      w.Timer.async_wait([self, way](boost::system::error_code) { self->Pump(way); });
      return;
    }
    // The chunk stays at the front until the write ends, because the buffer points into it; adding
    // to the back of a deque does not move it.
    asio::async_write(To(way), asio::buffer(w.Queue.front().Bytes),
                      [self, way](boost::system::error_code error, size_t n) {
                        if (self->Closed) return;
                        if (error) return self->Close();
                        self->Shared.Passed[Index(way)] += n;
                        self->Ways[Index(way)].Queue.pop_front();
                        self->Pump(way);
                      });
  }

  tcp::socket Client;
  tcp::socket Server;
  TShared& Shared;
  std::array<TWayState, 2> Ways;
  bool Closed = false;
};

}  // namespace

struct TFaultProxy::TImpl {
  asio::io_context Io{1};
  tcp::acceptor Acceptor{Io};
  TShared Shared;
  // Weak, so that the list does not keep finished links alive; it is there for CloseAll to find
  // the open ones.
  std::vector<std::weak_ptr<TLink>> Links;
  uint16_t ServerPort = 0;
  std::thread Loop;

  void Accept() {
    Acceptor.async_accept([this](boost::system::error_code error, tcp::socket socket) {
      // Closing the acceptor ends the chain here, as no further accept is started.
      if (error) return;
      auto link = std::make_shared<TLink>(Io, std::move(socket), Shared);
      std::erase_if(Links, [](const std::weak_ptr<TLink>& l) { return l.expired(); });
      Links.push_back(link);
      link->Start(ServerPort);
      Accept();
    });
  }

  // Runs `f` on the loop and waits for it.
  template <class F>
  void OnLoop(F f) {
    // Capturing by reference works because the caller waits until f has run. Calling this from the
    // loop's own thread would wait forever.
    std::promise<void> done;
    asio::post(Io, [&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }

  void CloseAll() {
    for (auto& weak : Links)
      if (auto link = weak.lock()) link->Close();
    Links.clear();
  }
};

TFaultProxy::TFaultProxy(uint16_t serverPort) : Impl(std::make_unique<TImpl>()) {
  Impl->ServerPort = serverPort;
  const tcp::endpoint here(asio::ip::make_address("127.0.0.1"), 0);
  Impl->Acceptor.open(here.protocol());
  Impl->Acceptor.bind(here);
  Impl->Acceptor.listen();
  ThePort = Impl->Acceptor.local_endpoint().port();
  // Queued before the thread starts, since run returns at once when it has no work.
  Impl->Accept();
  Impl->Loop = std::thread([this] { Impl->Io.run(); });
}

// With the acceptor and all links closed, the remaining handlers finish, run is left with no work
// and returns, and the join can end.
TFaultProxy::~TFaultProxy() {
  Impl->OnLoop([this] {
    boost::system::error_code ignored;
    Impl->Acceptor.close(ignored);
    Impl->CloseAll();
  });
  Impl->Loop.join();
}

void TFaultProxy::SetDelay(TWay way, int ms, int jitterMs) {
  TDelay& delay = Impl->Shared.Delay[way == TWay::Up ? 0 : 1];
  delay.Ms = ms;
  delay.JitterMs = jitterMs;
}

void TFaultProxy::Stall(int ms) {
  // An absolute time, so a second call replaces the first stall instead of adding to it.
  Impl->Shared.StallUntil =
      (TClock::now() + std::chrono::milliseconds(ms)).time_since_epoch().count();
}

void TFaultProxy::Cut() {
  // The acceptor stays open, so clients can connect again straight after a cut.
  Impl->OnLoop([this] { Impl->CloseAll(); });
}

uint64_t TFaultProxy::Read(TWay way) const { return Impl->Shared.Read[way == TWay::Up ? 0 : 1]; }
uint64_t TFaultProxy::Passed(TWay way) const {
  return Impl->Shared.Passed[way == TWay::Up ? 0 : 1];
}

}  // namespace servertest
