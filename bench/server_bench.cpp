// Load on a running quorvane-server: tables of four bot players over real
// loopback sockets, each bot playing what fits on its screen or turning its
// stock at the pace of a level-10 computer seat. Tables are added in steps;
// at each step the bots play on while the figures are taken: the time from
// a move's send to the server's answer as the bot sees it (an upper bound on
// the server's receive-to-send time: it holds both kernels' queues and the
// bots' own loop), bytes per player, and the server's CPU from /proc.
//
// Every table's sockets come from an address of their own in 127/8, as
// friends at different homes would, so the server's limits per address
// apply to each table as they would in use.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "online/client_state.h"
#include "online/codec.h"
#include "online/protocol.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using TClock = std::chrono::steady_clock;

constexpr int TickMs = 250;  // the table's clock
// A level-10 computer seat's move falls due on one tick in three.
constexpr int MoveOneIn = 3;

struct TOptions {
  std::string Host = "127.0.0.1";
  uint16_t Port = 0;
  std::vector<int> Steps{10, 100, 250, 500, 1000};
  int Seconds = 20;
  int Warmup = 5;
  std::vector<int> ServerPids;  // their CPU is the server's
  int ProxyPid = 0;
};

// What every bot adds to, over the current window.
struct TStats {
  bool Measuring = false;
  std::vector<double> AnswerMs;
  uint64_t BytesIn = 0, FramesIn = 0, BytesOut = 0, FramesOut = 0;
  uint64_t Refused = 0, Results = 0, Errors = 0;
  void Reset() {
    AnswerMs.clear();
    BytesIn = FramesIn = BytesOut = FramesOut = Refused = Results = 0;
  }
};

class TBot : public std::enable_shared_from_this<TBot> {
 public:
  TBot(asio::io_context& io, TStats& stats, std::mt19937& rng)
      : Ws(io), Timer(io), Stats(stats), Rng(rng) {}

  void Start(const TOptions& o, const std::string& code, const asio::ip::address& from,
             std::string name) {
    Name = std::move(name);
    auto& socket = Ws.next_layer();
    socket.open(tcp::v4());
    socket.bind(tcp::endpoint(from, 0));
    Target = "/table?code=" + code;
    socket.async_connect(tcp::endpoint(asio::ip::make_address(o.Host), o.Port),
                         [self = shared_from_this(), o](beast::error_code e) {
                           if (e) return self->Fail();
                           self->Ws.async_handshake(o.Host, self->Target,
                                                    [self](beast::error_code e2) {
                                                      if (e2) return self->Fail();
                                                      self->OnOpen();
                                                    });
                         });
  }

  bool Seated() const { return Seat != 0; }
  bool Started() const { return Dealt; }
  bool Failed() const { return Broken; }

 private:
  void Fail() {
    if (!Broken) Stats.Errors += 1;
    Broken = true;
    beast::error_code ignored;
    Ws.next_layer().close(ignored);
    Timer.cancel();
  }

  void OnOpen() {
    Ws.binary(true);
    Send(online::TJoin{Name});
    Read();
    // Each bot's clock has a phase of its own, as the server's tables do.
    Timer.expires_after(std::chrono::milliseconds(std::uniform_int_distribution(1, TickMs)(Rng)));
    Tick();
  }

  void Read() {
    Ws.async_read(Buffer, [self = shared_from_this()](beast::error_code e, size_t) {
      if (e) return self->Fail();
      self->OnFrame();
      self->Read();
    });
  }

  void OnFrame() {
    const auto data = Buffer.cdata();
    const std::span frame(static_cast<const uint8_t*>(data.data()), data.size());
    if (Stats.Measuring) {
      Stats.BytesIn += frame.size();
      Stats.FramesIn += 1;
    }
    online::TMessage message;
    const auto error = online::Decode(frame, online::TDirection::ToClient, InSeq, message);
    Buffer.consume(Buffer.size());
    if (error != online::TDecodeError::None) return Fail();
    InSeq += 1;
    if (const auto* welcome = std::get_if<online::TWelcome>(&message)) Seat = welcome->Seat;
    if (const auto* seats = std::get_if<online::TSeatList>(&message)) {
      Seats = *seats;
      Hosting = Seats.Host == 1;
    }
    if (const auto* view = std::get_if<online::TView>(&message)) {
      View = *view;
      Dealt = Dealt || view->Phase == online::TPhase::Running;
      State.Apply(*view);
      Answered(view->Ack);
    }
    if (const auto* refused = std::get_if<online::TRefused>(&message)) {
      State.Refuse(refused->Seq);
      if (Stats.Measuring) Stats.Refused += 1;
      Answered(refused->Seq);
      Asked = false;  // a host command refused may be asked again
    }
    if (std::holds_alternative<online::TResults>(message) && Stats.Measuring) Stats.Results += 1;
    Host();
  }

  // Every move up to `seq` has its answer.
  void Answered(uint32_t seq) {
    const auto now = TClock::now();
    while (!Waiting.empty() && Waiting.front().first <= seq) {
      if (Stats.Measuring)
        Stats.AnswerMs.push_back(
            std::chrono::duration<double, std::milli>(now - Waiting.front().second).count());
      Waiting.pop_front();
    }
  }

  // The host sets level 10 and starts once all four are seated, continues
  // after every round, and starts again after a game.
  void Host() {
    if (!Hosting) return;
    const bool full = std::ranges::all_of(
        Seats.Places, [](const auto& p) { return p.Kind == online::TSeatKind::Human; });
    if (View.Phase != LastPhase) Asked = false;
    LastPhase = View.Phase;
    if (!full || Asked || View.Ack != OutSeq) return;
    if (View.Phase == online::TPhase::Idle) {
      if (Seats.Level != 10) Send(online::TLevel{10});
      Send(online::TNewGame{});
      Asked = true;
    } else if (View.Phase == online::TPhase::RoundOver) {
      Send(online::TContinue{true});
      Asked = true;
    }
  }

  void Tick() {
    Timer.async_wait([self = shared_from_this()](beast::error_code e) {
      if (e || self->Broken) return;
      self->Timer.expires_at(self->Timer.expiry() + std::chrono::milliseconds(TickMs));
      if (std::uniform_int_distribution(1, MoveOneIn)(self->Rng) == 1) self->Move();
      self->Tick();
    });
  }

  // What fits on its screen, else a stock turn; one move unanswered at most,
  // as a person waits to see the answer of a stock turn.
  void Move() {
    if (View.Phase != online::TPhase::Running || !Waiting.empty()) return;
    const uint32_t seq = OutSeq + 1;
    const online::TView shown = State.Shown();
    for (uint8_t slot = 1; slot <= online::SlotsPerSeat; ++slot) {
      const uint8_t card = shown.Places[0][slot - 1];
      if (card == 0 || card > 40) continue;
      for (uint8_t pile = 0; pile <= online::PileCount; ++pile) {
        const online::TPlay play{View.Deal, slot, card, pile};
        online::TClientState trial = State;
        if (!trial.Predict(seq, play)) continue;
        State = std::move(trial);
        return Timed(play);
      }
    }
    if (State.PredictTurn(seq)) Timed(online::TTurn{View.Deal});
  }

  void Timed(const online::TMessage& message) {
    Waiting.emplace_back(OutSeq + 1, TClock::now());
    Send(message);
  }

  void Send(const online::TMessage& message) {
    Queue.push_back(online::Encode(message, ++OutSeq));
    if (Stats.Measuring) {
      Stats.BytesOut += Queue.back().size();
      Stats.FramesOut += 1;
    }
    if (Queue.size() == 1) Write();
  }

  void Write() {
    Ws.async_write(asio::buffer(Queue.front()),
                   [self = shared_from_this()](beast::error_code e, size_t) {
                     if (e) return self->Fail();
                     self->Queue.pop_front();
                     if (!self->Queue.empty()) self->Write();
                   });
  }

  websocket::stream<tcp::socket> Ws;
  asio::steady_timer Timer;
  TStats& Stats;
  std::mt19937& Rng;
  std::string Name, Target;
  beast::flat_buffer Buffer;
  std::deque<std::vector<uint8_t>> Queue;
  std::deque<std::pair<uint32_t, TClock::time_point>> Waiting;
  online::TClientState State;
  online::TView View;
  online::TSeatList Seats;
  online::TPhase LastPhase = online::TPhase::Idle;
  uint32_t OutSeq = 0, InSeq = 0;
  uint8_t Seat = 0;
  bool Hosting = false, Asked = false, Broken = false, Dealt = false;
};

// The n-th table's own address: 127.2.0.1 upward.
asio::ip::address TableAddress(int n) {
  return asio::ip::make_address_v4(
      asio::ip::address_v4::uint_type{(127u << 24) | (2u << 16) | static_cast<uint32_t>(n + 1)});
}

std::string CreateTable(asio::io_context& io, const TOptions& o, const asio::ip::address& from) {
  beast::tcp_stream stream(io);
  stream.socket().open(tcp::v4());
  stream.socket().bind(tcp::endpoint(from, 0));
  stream.connect(tcp::endpoint(asio::ip::make_address(o.Host), o.Port));
  http::request<http::empty_body> request{http::verb::post, "/tables", 11};
  request.set(http::field::host, o.Host);
  request.keep_alive(false);
  request.prepare_payload();
  http::write(stream, request);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response);
  if (response.result() != http::status::created)
    throw std::runtime_error("POST /tables answered " + std::to_string(response.result_int()));
  return response.body();
}

// utime + stime of a process, in seconds.
double CpuSeconds(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Fields after the command's closing parenthesis; utime and stime are 14 and 15.
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i >= 14) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  const auto k = static_cast<size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// Numbers with commas between; rising ones for `rising`.
std::vector<int> ParseList(std::string_view text, bool rising) {
  std::vector<int> steps;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    int n = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), n);
    if (error != std::errc() || end != part.data() + part.size() || n <= 0 ||
        (rising && !steps.empty() && n <= steps.back()))
      throw std::invalid_argument("want numbers such as 10,100,1000 (rising for --tables)");
    steps.push_back(n);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return steps;
}

const char* const Usage =
    "Usage: server_bench --port N [--host ADDR] [--tables 10,100,...] [--seconds S]\n"
    "                    [--warmup S] [--server-pid PID,...] [--proxy-pid PID]\n"
    "Plays tables of four bots against a running quorvane-server (or a proxy\n"
    "before it), adding tables up to each count and measuring for S seconds.\n";

TOptions Parse(int argc, char** argv) {
  TOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::cout << Usage;
      std::exit(0);
    }
    if (i + 1 >= argc) throw std::invalid_argument(std::string(arg) + " needs a value");
    const std::string value = argv[++i];
    if (arg == "--host")
      o.Host = value;
    else if (arg == "--port")
      o.Port = static_cast<uint16_t>(std::stoi(value));
    else if (arg == "--tables")
      o.Steps = ParseList(value, true);
    else if (arg == "--seconds")
      o.Seconds = std::stoi(value);
    else if (arg == "--warmup")
      o.Warmup = std::stoi(value);
    else if (arg == "--server-pid")
      for (const int pid : ParseList(value, false)) o.ServerPids.push_back(pid);
    else if (arg == "--proxy-pid")
      o.ProxyPid = std::stoi(value);
    else
      throw std::invalid_argument("unknown option " + std::string(arg));
  }
  if (o.Port == 0) throw std::invalid_argument("--port is needed");
  return o;
}

// Runs the loop until `done` holds or `seconds` pass; false on time out.
template <class F>
bool RunUntil(asio::io_context& io, F done, int seconds) {
  const auto until = TClock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (TClock::now() >= until) return false;
    io.run_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  try {
    o = Parse(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "server_bench: " << e.what() << "\n" << Usage;
    return 2;
  }
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  asio::io_context io(1);
  TStats stats;
  std::mt19937 rng(12345);
  std::vector<std::shared_ptr<TBot>> bots;

  std::printf("%6s %7s %8s %9s %8s %8s %8s %9s %9s %8s %9s %9s%s\n", "tables", "players", "moves/s",
              "frames/s", "p50 ms", "p99 ms", "max ms", "server %", "us/frame", "bots %",
              "B/s down", "B/s up", o.ProxyPid ? "  proxy % us/frame" : "");
  for (const int tables : o.Steps) {
    // New tables, a batch at a time, so that a step's joins do not overrun
    // the server's listen queue.
    const int from = static_cast<int>(bots.size() / 4);
    for (int t = from; t < tables; t += 100) {
      const size_t first = bots.size();
      for (int n = t; n < std::min(tables, t + 100); ++n) {
        const auto address = TableAddress(n);
        std::string code;
        try {
          code = CreateTable(io, o, address);
        } catch (const std::exception& e) {
          std::cerr << "server_bench: table " << n + 1 << ": " << e.what() << '\n';
          return 1;
        }
        for (int seat = 1; seat <= 4; ++seat) {
          bots.push_back(std::make_shared<TBot>(io, stats, rng));
          bots.back()->Start(o, code, address, "Bot" + std::to_string(seat));
        }
      }
      const bool seated = RunUntil(
          io,
          [&] {
            return std::all_of(bots.begin() + static_cast<std::ptrdiff_t>(first), bots.end(),
                               [](const auto& b) { return b->Seated() || b->Failed(); });
          },
          60);
      if (!seated || stats.Errors > 0) {
        std::cerr << "server_bench: the bots of tables " << t + 1 << " on did not all sit ("
                  << stats.Errors << " sockets failed)\n";
        return 1;
      }
    }
    if (!RunUntil(
            io,
            [&] { return std::ranges::all_of(bots, [](const auto& b) { return b->Started(); }); },
            30)) {
      std::cerr << "server_bench: not every table's first round started\n";
      return 1;
    }
    io.run_for(std::chrono::seconds(o.Warmup));

    stats.Reset();
    stats.Measuring = true;
    const auto serverCpu = [&] {
      double sum = 0;
      for (const int pid : o.ServerPids) sum += CpuSeconds(pid);
      return sum;
    };
    const double server0 = serverCpu();
    const double proxy0 = o.ProxyPid ? CpuSeconds(o.ProxyPid) : 0;
    const double self0 = CpuSeconds(getpid());
    const auto start = TClock::now();
    io.run_for(std::chrono::seconds(o.Seconds));
    const double wall = std::chrono::duration<double>(TClock::now() - start).count();
    stats.Measuring = false;
    const double server = (serverCpu() - server0) / wall * 100;
    const double proxy = o.ProxyPid ? (CpuSeconds(o.ProxyPid) - proxy0) / wall * 100 : 0;
    const double self = (CpuSeconds(getpid()) - self0) / wall * 100;
    const double players = tables * 4.0;
    const double moves = static_cast<double>(stats.AnswerMs.size()) / wall;
    // WebSocket framing: 2 bytes a frame from the server, 6 (masked) to it.
    const double down = static_cast<double>(stats.BytesIn + 2 * stats.FramesIn) / wall / players;
    const double up = static_cast<double>(stats.BytesOut + 6 * stats.FramesOut) / wall / players;
    const double frames = static_cast<double>(stats.FramesIn + stats.FramesOut) / wall;
    const double p50 = Percentile(stats.AnswerMs, 0.50);
    const double p99 = Percentile(stats.AnswerMs, 0.99);
    const double max = stats.AnswerMs.empty()
                           ? 0
                           : *std::max_element(stats.AnswerMs.begin(), stats.AnswerMs.end());
    // CPU per frame, each frame counted once whichever way it goes.
    std::printf("%6d %7.0f %8.0f %9.0f %8.2f %8.2f %8.1f %9.1f %9.1f %8.1f %9.0f %9.0f", tables,
                players, moves, frames, p50, p99, max, server, server / 100 * 1e6 / frames, self,
                down, up);
    if (o.ProxyPid) std::printf(" %8.1f %8.1f", proxy, proxy / 100 * 1e6 / frames);
    std::printf("\n");
    std::fflush(stdout);
    if (stats.Errors > 0) {
      std::cerr << "server_bench: " << stats.Errors << " sockets failed\n";
      return 1;
    }
  }
  return 0;
}
