// The only file of the server that speaks HTTP and WebSocket (Boost.Beast):
// it is the heaviest to compile, so the rest of the server stays out of it.
#include "server/connection.h"

#include <sys/stat.h>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/protocol.h"
#include "server/entropy.h"
#include "server/files.h"
#include "server/server.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using std::chrono::milliseconds;

namespace {

// Events within the current second.
struct TRate {
  int64_t Start = 0;
  int Count = 0;
  bool Over(int64_t now, int max) {
    if (Count == 0 || now - Start >= 1000) {
      Start = now;
      Count = 0;
    }
    return ++Count > max;
  }
};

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

// A table's socket: frames in go to the table, the table's frames out go
// out in order, and whatever breaks the rules closes this socket alone.
class TSocket : public TSink, public TLive, public std::enable_shared_from_this<TSocket> {
 public:
  TSocket(beast::tcp_stream stream, TServer& server, TAdmission admission, std::string code)
      : Ws(std::move(stream)),
        Server(server),
        Admission(std::move(admission)),
        Code(std::move(code)) {
    Server.Add(this);
  }
  ~TSocket() override {
    Gone();
    Server.Remove(this);
  }

  void Start(http::request<http::string_body> request) {
    const TLimits& limits = Server.Limits();
    beast::get_lowest_layer(Ws).expires_never();
    websocket::stream_base::timeout timeout;
    timeout.handshake_timeout = milliseconds(limits.RequestTimeoutMs);
    timeout.idle_timeout = milliseconds(limits.SocketIdleMs);
    timeout.keep_alive_pings = true;
    Ws.set_option(timeout);
    Ws.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::server, "Quorvane"); }));
    Ws.read_message_max(online::MaxMessage);
    Ws.binary(true);
    Ws.control_callback([this](websocket::frame_type kind, beast::string_view) {
      if (kind == websocket::frame_type::ping &&
          Pings.Over(Server.Now(), Server.Limits().MaxRequestsPerSecond))
        Close("too many pings");
    });
    Ws.async_accept(
        request, [self = shared_from_this()](beast::error_code error) { self->OnAccept(error); });
  }

  void Send(std::vector<uint8_t> frame) override {
    if (Closing || Server.Stopping()) return;
    Queued += frame.size();
    if (Queued > Server.Limits().MaxQueuedBytes) {
      // It does not read what it is sent; a polite close would wait behind it.
      Log(Who() + "closed: does not read what it is sent");
      return Abort();
    }
    Queue.push_back(std::move(frame));
    if (Queue.size() == 1) Write();
  }

  void Close(const char* why) override {
    if (Closing) return;
    Closing = true;
    Log(Who() + "closed: " + why);
    if (Queue.empty()) Shut();
  }

  void Abort() override {
    Closing = true;
    beast::get_lowest_layer(Ws).close();
  }

 private:
  std::string Who() const { return "table connection from " + Admission.Where() + " "; }

  void OnAccept(beast::error_code error) {
    if (error) {
      if (error != asio::error::operation_aborted)
        Log(Who() + "refused in its opening: " + error.message());
      return;
    }
    Id = Server.Tables().Open(Code, *this, Server.Now());
    Server.Rearm();
    if (Id == 0) Close("its table is gone");
    Read();
  }

  void Read() {
    Ws.async_read(Buffer, [self = shared_from_this()](beast::error_code error, size_t) {
      self->OnRead(error);
    });
  }

  void OnRead(beast::error_code error) {
    if (error) {
      if (error == websocket::error::message_too_big)
        Log(Who() + "closed: a frame over " + std::to_string(online::MaxMessage) + " bytes");
      else if (error.category() ==
                   websocket::make_error_code(websocket::error::closed).category() &&
               error != websocket::error::closed)
        Log(Who() + "closed: " + error.message());
      Gone();
      return;
    }
    if (Closing) return;
    if (!Ws.got_binary()) {
      Buffer.clear();
      Close("a text frame");
      return;
    }
    const auto data = Buffer.cdata();
    Server.Tables().Receive(Id, std::span(static_cast<const uint8_t*>(data.data()), data.size()),
                            Server.Now());
    Server.Rearm();
    Buffer.clear();
    if (!Closing) Read();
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

  websocket::stream<beast::tcp_stream> Ws;
  TServer& Server;
  TAdmission Admission;
  std::string Code;
  beast::flat_buffer Buffer;
  std::deque<std::vector<uint8_t>> Queue;
  size_t Queued = 0;
  TRate Pings;
  TConn Id = 0;
  bool Closing = false;
};

// A connection until it asks for a table's socket: the page's files, and
// creating a table.
class THttp : public TLive, public std::enable_shared_from_this<THttp> {
 public:
  THttp(tcp::socket socket, TServer& server, TAdmission admission)
      : Stream(std::move(socket)), Server(server), Admission(std::move(admission)) {
    Server.Add(this);
  }
  ~THttp() override { Server.Remove(this); }

  void Read() {
    Parser.emplace();
    Parser->header_limit(8 * 1024);
    Parser->body_limit(1024);
    Stream.expires_after(milliseconds(Server.Limits().RequestTimeoutMs));
    http::async_read(
        Stream, Buffer, *Parser,
        [self = shared_from_this()](beast::error_code error, size_t) { self->OnRead(error); });
  }

  void Abort() override { Stream.close(); }

 private:
  using TRequest = http::request<http::string_body>;

  std::string Who() const { return "connection from " + Admission.Where() + " "; }

  void OnRead(beast::error_code error) {
    if (error) {
      if (error == http::error::end_of_stream) {
        beast::error_code ignored;
        Stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
      } else if (error.category() == http::make_error_code(http::error::bad_target).category()) {
        // A browser's idle connection timing out is no news; bytes that are
        // not HTTP are.
        Log(Who() + "closed: malformed request (" + error.message() + ")");
      }
      return;
    }
    if (Requests.Over(Server.Now(), Server.Limits().MaxRequestsPerSecond)) {
      Log(Who() + "closed: too many requests");
      return;
    }
    TRequest request = Parser->release();
    if (websocket::is_upgrade(request)) return Upgrade(std::move(request));
    Answer(request);
  }

  void Upgrade(TRequest request) {
    const std::string_view target = request.target();
    const std::string code(QueryValue(target, "code"));
    if (PathOf(target) != "/table" || !ValidCode(code) || Server.Tables().Find(code) == nullptr) {
      request.keep_alive(false);
      return Reply(request, http::status::not_found, "No such table.\n");
    }
    std::make_shared<TSocket>(std::move(Stream), Server, std::move(Admission), code)
        ->Start(std::move(request));
  }

  void Answer(const TRequest& request) {
    const std::string_view path = PathOf(request.target());
    if (path == "/tables") {
      if (request.method() != http::verb::post)
        return Reply(request, http::status::method_not_allowed, "Use POST.\n");
      std::string code;
      switch (Server.Tables().Create(Admission.Where(), Server.Now(), code)) {
        case TCreated::Yes:
          Server.Rearm();
          return Reply(request, http::status::created, code);
        case TCreated::ServerFull:
          Log(Who() + "refused a table: the server is full");
          return Reply(request, http::status::service_unavailable, "The server is full.\n");
        case TCreated::AddressFull:
          Log(Who() + "refused a table: too many tables from one address");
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
    Stream.expires_after(milliseconds(6 * Server.Limits().RequestTimeoutMs));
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
  TAdmission Admission;
  beast::flat_buffer Buffer;
  std::optional<http::request_parser<http::string_body>> Parser;
  TRate Requests;
};

}  // namespace

void StartConnection(tcp::socket socket, TServer& server, TAdmission admission) {
  std::make_shared<THttp>(std::move(socket), server, std::move(admission))->Read();
}

}  // namespace server
