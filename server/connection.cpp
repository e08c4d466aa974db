// The only file of the server that speaks HTTP and WebSocket (Boost.Beast):
// it is the heaviest to compile, so the rest of the server stays out of it.
#include "server/connection.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <array>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "online/protocol.h"
#include "server/entropy.h"
#include "server/files.h"
#include "server/frames.h"
#include "server/rate.h"
#include "server/server.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using std::chrono::milliseconds;

namespace {

std::string HttpDate(time_t when) {
  std::tm tm{};
  gmtime_r(&when, &tm);
  char text[64];
  const size_t n = std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return std::string(text, n);
}

// The value of `key` in the target's query; empty if absent.
std::string_view QueryValue(std::string_view target, std::string_view key) {
  const size_t q = target.find('?');
  if (q == std::string_view::npos) return {};
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (pair.size() > key.size() && pair.starts_with(key) && pair[key.size()] == '=')
      return pair.substr(key.size() + 1);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

std::string_view PathOf(std::string_view target) { return target.substr(0, target.find('?')); }

// A WebSocket key is 16 bytes in base64: 22 letters, the last of them with
// its low four bits unused, and "==".
bool ValidKey(std::string_view key) {
  static constexpr std::string_view Letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (key.size() != 24 || !key.ends_with("==")) return false;
  for (size_t i = 0; i < 22; ++i)
    if (Letters.find(key[i]) == std::string_view::npos) return false;
  return Letters.find(key[21]) % 16 == 0;
}

// The table socket's TCP stream, with every byte read passed through its
// frame counter first: Beast reads what the counter has seen, and a read
// that passed a limit ends in an error, its reason in Over.
class TCountedStream {
 public:
  using executor_type = beast::tcp_stream::executor_type;
  TCountedStream(beast::tcp_stream stream, const TServer& server)
      : Next(std::move(stream)),
        Server(&server),
        Counter(server.Limits().MaxFramesPerSecond, server.Limits().MaxFramesPerMessage) {}

  executor_type get_executor() { return Next.get_executor(); }
  beast::tcp_stream& next_layer() { return Next; }

  template <class Buffers, class Handler>
  auto async_read_some(const Buffers& buffers, Handler&& handler) {
    return asio::async_initiate<Handler, void(beast::error_code, size_t)>(
        [this](auto done, const Buffers& into) {
          Next.async_read_some(into, [this, into, done = std::move(done)](beast::error_code error,
                                                                          size_t n) mutable {
            size_t left = n;
            for (auto it = asio::buffer_sequence_begin(into);
                 it != asio::buffer_sequence_end(into) && left > 0 && Over == nullptr; ++it) {
              const asio::mutable_buffer piece = *it;
              const size_t here = std::min(left, piece.size());
              Over =
                  Counter.Feed(std::span(static_cast<uint8_t*>(piece.data()), here), Server->Now());
              left -= here;
            }
            if (Over != nullptr && !error) error = asio::error::connection_aborted;
            std::move(done)(error, n);
          });
        },
        handler, buffers);
  }

  template <class Buffers, class Handler>
  auto async_write_some(const Buffers& buffers, Handler&& handler) {
    return Next.async_write_some(buffers, std::forward<Handler>(handler));
  }

  const char* Over = nullptr;

 private:
  beast::tcp_stream Next;
  const TServer* Server;
  TFrameCounter Counter;
};

template <class Handler>
void async_teardown(beast::role_type role, TCountedStream& stream, Handler&& handler) {
  beast::async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

// A table's socket: frames in go to the table, the table's frames out go
// out in order, and whatever breaks the rules closes this socket alone.
class TSocket : public TSink, public TLive, public std::enable_shared_from_this<TSocket> {
 public:
  TSocket(beast::tcp_stream stream, TServer& server, std::shared_ptr<TAdmission> admission,
          std::string code)
      : Ws(std::move(stream), server),
        Watch(Ws.get_executor()),
        Server(server),
        Admission(std::move(admission)),
        Code(std::move(code)) {
    Server.Add(this);
    Admission->HeldBy(this);
  }
  ~TSocket() override {
    Gone();
    Admission->HeldBy(nullptr);
    Server.Remove(this);
  }

  // `request` has been read; `early` is what came after it, before any answer.
  void Start(const http::request<http::string_body>& request, std::string_view early) {
    const TLimits& limits = Server.Limits();
    beast::get_lowest_layer(Ws).expires_never();
    // The kernel holds little for a socket that does not read; what it
    // holds counts against MaxQueuedBytes with the server's own queue.
    boost::system::error_code ignored;
    beast::get_lowest_layer(Ws).socket().set_option(
        asio::socket_base::send_buffer_size(limits.SocketSendBuffer), ignored);
    websocket::stream_base::timeout timeout;
    timeout.handshake_timeout = milliseconds(limits.RequestTimeoutMs);
    // Silence is this socket's own to judge (OnWatch): Beast's counts any
    // byte in as an answer.
    timeout.idle_timeout = websocket::stream_base::none();
    timeout.keep_alive_pings = false;
    Ws.set_option(timeout);
    Ws.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::server, "Quorvane"); }));
    Ws.read_message_max(online::MaxMessage);
    Ws.binary(true);
    Ws.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
      // Only an answer to the last ping shows that this socket reads.
      if (kind == websocket::frame_type::pong &&
          std::string_view(payload.data(), payload.size()) == PingPayload)
        LastPong = Server.Now();
    });
    // A client may send its first frames with the upgrade request. Beast
    // keeps what follows a request it reads itself, so it reads this one
    // again, with those bytes after it.
    std::ostringstream raw;
    raw << request;
    Opening = std::move(raw).str();
    Opening += early;
    Ws.async_accept(asio::buffer(Opening), [self = shared_from_this()](beast::error_code error) {
      self->OnAccept(error);
    });
  }

  void Send(std::vector<uint8_t> frame) override {
    if (Closing || Server.Stopping()) return;
    Queued += frame.size();
    if (Queued + Unsent() > Server.Limits().MaxQueuedBytes) {
      // It does not read what it is sent; a polite close would wait behind it.
      Server.Note(Admission->Where(), Who() + "cut: does not read what it is sent");
      return Abort();
    }
    Queue.push_back(std::move(frame));
    if (Queue.size() == 1) Write();
  }

  void Close(const char* why) override {
    if (Closing) return;
    Closing = true;
    Server.Note(Admission->Where(), Who() + "closed: " + why);
    if (Queue.empty()) Shut();
  }

  void Abort() override {
    Closing = true;
    Watch.cancel();
    beast::get_lowest_layer(Ws).close();
  }

 private:
  std::string Who() const { return "table connection from " + Admission->Where() + " "; }

  // Bytes the kernel holds for this socket, not yet sent or not yet acknowledged.
  size_t Unsent() {
    int bytes = 0;
    if (::ioctl(beast::get_lowest_layer(Ws).socket().native_handle(), SIOCOUTQ, &bytes) != 0)
      return 0;
    return static_cast<size_t>(std::max(bytes, 0));
  }

  // This socket ends itself: the table learns first.
  void Cut(const char* why) {
    Gone();
    Close(why);
  }

  void OnAccept(beast::error_code error) {
    if (error) {
      if (error != asio::error::operation_aborted)
        Server.Note(Admission->Where(), Who() + "refused in its opening: " + error.message());
      return;
    }
    const int64_t now = Server.Now();
    Id = Server.Tables().Open(Code, *this, now);
    Server.Rearm();
    if (Id == 0) {
      Close("its table is gone");
    } else {
      SitBy = now + Server.Limits().SitDownMs;
      LastPong = now;
      NextPing = now + PingEvery();
      Arm();
    }
    Read();
  }

  int64_t PingEvery() const { return std::max<int64_t>(Server.Limits().SocketIdleMs / 4, 1); }

  void Arm() {
    const int64_t at = Sat ? NextPing : std::min(NextPing, SitBy);
    Watch.expires_after(milliseconds(std::max<int64_t>(at - Server.Now(), 0)));
    Watch.async_wait([self = shared_from_this()](boost::system::error_code error) {
      if (!error) self->OnWatch();
    });
  }

  // The socket's deadlines: a seat taken within SitDownMs, and an answer to
  // the server's pings within SocketIdleMs whatever else comes.
  void OnWatch() {
    if (Closing) return;
    const int64_t now = Server.Now();
    if (!Sat && now >= SitBy) return Cut("took no seat in time");
    if (now >= NextPing) {
      if (now - LastPong >= Server.Limits().SocketIdleMs) {
        Server.Note(Admission->Where(), Who() + "cut: answered no ping in " +
                                            std::to_string(Server.Limits().SocketIdleMs / 1000) +
                                            " s");
        Gone();
        return Abort();
      }
      if (!Pinging) {
        std::array<uint8_t, 8> bytes{};
        FillRandom(bytes);
        PingPayload.assign(bytes.begin(), bytes.end());
        Pinging = true;
        Ws.async_ping(websocket::ping_data(PingPayload.data(), PingPayload.size()),
                      [self = shared_from_this()](beast::error_code) {
                        self->Pinging = false;
                        if (self->ShutWaiting) self->Shut();
                      });
      }
      NextPing = now + PingEvery();
    }
    Arm();
  }

  void Read() {
    Ws.async_read(Buffer, [self = shared_from_this()](beast::error_code error, size_t) {
      self->OnRead(error);
    });
  }

  void OnRead(beast::error_code error) {
    if (error) {
      if (const char* over = Ws.next_layer().Over)
        Server.Note(Admission->Where(), Who() + "cut: " + over);
      else if (error == websocket::error::message_too_big)
        Server.Note(Admission->Where(), Who() + "closed: a frame over " +
                                            std::to_string(online::MaxMessage) + " bytes");
      else if (error.category() ==
                   websocket::make_error_code(websocket::error::closed).category() &&
               error != websocket::error::closed)
        Server.Note(Admission->Where(), Who() + "closed: " + error.message());
      Watch.cancel();
      Gone();
      return;
    }
    if (Closing) return;
    if (!Ws.got_binary()) {
      Buffer.clear();
      Cut("a text frame");
      return;
    }
    const auto data = Buffer.cdata();
    if (!Sat && Admission->Reserve() &&
        (data.size() < 4 ||
         static_cast<const uint8_t*>(data.data())[3] != uint8_t(online::TType::Rejoin))) {
      // Let in over the server's cap for a seat coming back, and it is not.
      Buffer.clear();
      return Cut("the server is full");
    }
    Server.Tables().Receive(Id, std::span(static_cast<const uint8_t*>(data.data()), data.size()),
                            Server.Now());
    Server.Rearm();
    Buffer.clear();
    if (Closing) return;
    if (!Sat && Server.Tables().Seated(Id)) {
      Sat = true;
      Admission->Seated();
    } else if (!Sat && Admission->Reserve()) {
      return Cut("the server is full");
    }
    Read();
  }

  void Write() {
    Ws.async_write(
        asio::buffer(Queue.front()),
        [self = shared_from_this()](beast::error_code error, size_t) { self->OnWrite(error); });
  }

  void OnWrite(beast::error_code error) {
    if (error) return;
    Queued -= Queue.front().size();
    Queue.pop_front();
    if (!Queue.empty()) return Write();
    if (Closing) Shut();
  }

  void Shut() {
    // One control frame at a time: the close waits for a ping on its way.
    ShutWaiting = Pinging;
    if (Pinging) return;
    Watch.cancel();
    Ws.async_close(websocket::close_code::policy_error,
                   [self = shared_from_this()](beast::error_code) {});
  }

  // The table learns the socket is gone, once.
  void Gone() {
    const TConn id = std::exchange(Id, 0);
    if (id == 0 || Server.Stopping()) return;
    Server.Tables().Closed(id, Server.Now());
    Server.Rearm();
  }

  websocket::stream<TCountedStream> Ws;
  asio::steady_timer Watch;
  TServer& Server;
  std::shared_ptr<TAdmission> Admission;
  std::string Code;
  std::string Opening;
  beast::flat_buffer Buffer;
  std::deque<std::vector<uint8_t>> Queue;
  size_t Queued = 0;
  TConn Id = 0;
  bool Closing = false;
  bool Sat = false;
  int64_t SitBy = 0;
  int64_t LastPong = 0;
  int64_t NextPing = 0;
  std::string PingPayload;
  bool Pinging = false;
  bool ShutWaiting = false;
};

// A connection until it asks for a table's socket: the page's files, and
// creating a table.
class THttp : public TLive, public std::enable_shared_from_this<THttp> {
 public:
  THttp(tcp::socket socket, TServer& server, std::shared_ptr<TAdmission> admission)
      : Stream(std::move(socket)), Server(server), Admission(std::move(admission)) {
    Server.Add(this);
    Admission->HeldBy(this);
  }
  ~THttp() override {
    if (Admission) Admission->HeldBy(nullptr);
    Server.Remove(this);
  }

  void Read() {
    const TLimits& limits = Server.Limits();
    Parser.emplace();
    Parser->header_limit(static_cast<uint32_t>(limits.MaxHeaderBytes));
    Parser->body_limit(limits.MaxBodyBytes);
    // Let in over the cap for a seat coming back: it has SitDownMs for the
    // upgrade and its Rejoin.
    Stream.expires_after(
        milliseconds(Admission->Reserve() ? limits.SitDownMs : limits.RequestTimeoutMs));
    http::async_read(
        Stream, Buffer, *Parser,
        [self = shared_from_this()](beast::error_code error, size_t) { self->OnRead(error); });
  }

  void Abort() override { Stream.close(); }

 private:
  using TRequest = http::request<http::string_body>;

  std::string Who() const { return "connection from " + Admission->Where() + " "; }
  void Note(std::string_view why) { Server.Note(Admission->Where(), Who() + std::string(why)); }

  void OnRead(beast::error_code error) {
    if (error) {
      if (error == http::error::end_of_stream) {
        beast::error_code ignored;
        Stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
      } else if (error.category() == http::make_error_code(http::error::bad_target).category()) {
        // A browser's idle connection timing out is no news; bytes that are
        // not HTTP are.
        Note("closed: malformed request (" + error.message() + ")");
        http::response<http::string_body> response{http::status::bad_request, 11};
        response.set(http::field::server, "Quorvane");
        response.keep_alive(false);
        response.body() = "Bad request.\n";
        response.prepare_payload();
        return Write(std::move(response));
      }
      return;
    }
    if (Requests.Over(Server.Now(), Server.Limits().MaxRequestsPerSecond)) {
      Note("closed: too many requests");
      return;
    }
    TRequest request = Parser->release();
    if (const auto coding = request.find(http::field::transfer_encoding); coding != request.end()) {
      // Only chunked is understood, and a length beside it would be a second
      // opinion of where the request ends.
      if (!beast::iequals(coding->value(), "chunked") ||
          request.find(http::field::content_length) != request.end()) {
        Note("closed: a transfer coding other than chunked alone");
        request.keep_alive(false);
        return Reply(request, http::status::bad_request, "Bad request.\n");
      }
    }
    if (websocket::is_upgrade(request)) return Upgrade(std::move(request));
    if (Admission->Reserve()) {
      // Over the server's cap, room is kept for seats coming back only.
      Note("refused: the server is full");
      request.keep_alive(false);
      return Reply(request, http::status::service_unavailable, "The server is full.\n");
    }
    Answer(request);
  }

  void Upgrade(TRequest request) {
    const std::string_view target = request.target();
    const std::string code(QueryValue(target, "code"));
    if (PathOf(target) != "/table" || !ValidCode(code) || Server.Tables().Find(code) == nullptr) {
      // Never the code itself: a guess that was right must not be in a log.
      Note("asked for a table that does not exist");
      request.keep_alive(false);
      return Reply(request, http::status::not_found, "No such table.\n");
    }
    if (!ValidKey(request[http::field::sec_websocket_key])) {
      Note("closed: a Sec-WebSocket-Key that is not 16 bytes in base64");
      request.keep_alive(false);
      return Reply(request, http::status::bad_request, "Bad request.\n");
    }
    const auto early = Buffer.cdata();
    std::make_shared<TSocket>(std::move(Stream), Server, std::move(Admission), code)
        ->Start(request, std::string_view(static_cast<const char*>(early.data()), early.size()));
  }

  void Answer(const TRequest& request) {
    const std::string_view path = PathOf(request.target());
    if (path == "/tables") {
      if (request.method() != http::verb::post)
        return Reply(request, http::status::method_not_allowed, "Use POST.\n");
      std::string code;
      switch (Server.Tables().Create(Admission->Where(), Server.Now(), code)) {
        case TCreated::Yes:
          Server.Rearm();
          return Reply(request, http::status::created, code);
        case TCreated::ServerFull:
          Note("refused a table: the server is full");
          return Reply(request, http::status::service_unavailable, "The server is full.\n");
        case TCreated::AddressFull:
          Note("refused a table: too many tables from one address");
          return Reply(request, http::status::too_many_requests, "Too many tables.\n");
      }
    }
    // How the page learns that tables can be opened where it came from: a
    // static server has no such path.
    if (path == "/online") return Reply(request, http::status::no_content, "");
    if (request.method() != http::verb::get && request.method() != http::verb::head)
      return Reply(request, http::status::method_not_allowed, "Use GET.\n");
    const std::string file = Server.Page().empty() ? "" : FileFor(Server.Page(), request.target());
    struct stat st {};
    if (file.empty() || ::stat(file.c_str(), &st) != 0)
      return Reply(request, http::status::not_found, "Not found.\n");
    const std::string modified = HttpDate(st.st_mtime);
    // Browsers send back what they were told, so equal text is the same time.
    if (request[http::field::if_modified_since] == modified &&
        request.find(http::field::if_none_match) == request.end()) {
      http::response<http::empty_body> response{http::status::not_modified, request.version()};
      Head(response, request);
      response.set(http::field::last_modified, modified);
      response.set(http::field::cache_control, "no-cache");
      return Write(std::move(response));
    }
    http::file_body::value_type body;
    beast::error_code error;
    body.open(file.c_str(), beast::file_mode::scan, error);
    if (error) return Reply(request, http::status::not_found, "Not found.\n");
    const auto size = body.size();
    http::response<http::file_body> response{std::piecewise_construct,
                                             std::make_tuple(std::move(body)),
                                             std::make_tuple(http::status::ok, request.version())};
    Head(response, request);
    response.set(http::field::content_type, ContentType(file));
    response.set(http::field::last_modified, modified);
    // Asked again on every visit, so a rebuilt page is the one shown.
    response.set(http::field::cache_control, "no-cache");
    response.content_length(size);
    if (request.method() == http::verb::head) {
      http::response<http::empty_body> head{response.base()};
      return Write(std::move(head));
    }
    Write(std::move(response));
  }

  template <class Body>
  void Head(http::response<Body>& response, const TRequest& request) {
    response.set(http::field::server, "Quorvane");
    response.keep_alive(request.keep_alive());
  }

  void Reply(const TRequest& request, http::status status, std::string text) {
    http::response<http::string_body> response{status, request.version()};
    Head(response, request);
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.set(http::field::cache_control, "no-store");
    response.body() = std::move(text);
    response.prepare_payload();
    if (request.method() == http::verb::head) {
      http::response<http::empty_body> head{response.base()};
      return Write(std::move(head));
    }
    Write(std::move(response));
  }

  template <class Body>
  void Write(http::response<Body>&& response) {
    auto message = std::make_shared<http::response<Body>>(std::move(response));
    // However slowly it reads, a response ends.
    Stream.expires_after(milliseconds(Server.Limits().ResponseTimeoutMs));
    http::async_write(Stream, *message,
                      [self = shared_from_this(), message](beast::error_code error, size_t) {
                        if (error) return;
                        if (message->need_eof()) {
                          beast::error_code ignored;
                          self->Stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                          return;
                        }
                        self->Read();
                      });
  }

  beast::tcp_stream Stream;
  TServer& Server;
  std::shared_ptr<TAdmission> Admission;
  beast::flat_buffer Buffer;
  std::optional<http::request_parser<http::string_body>> Parser;
  TRateWindow Requests;
};

}  // namespace

void StartConnection(tcp::socket socket, TServer& server, std::shared_ptr<TAdmission> admission) {
  std::make_shared<THttp>(std::move(socket), server, std::move(admission))->Read();
}

}  // namespace server
