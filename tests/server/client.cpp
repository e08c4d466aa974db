// The tests' only Beast file.
#include "tests/server/client.h"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>

#include "online/codec.h"

namespace servertest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Io comes first because Ws is built on it and has to be destroyed before it.
struct TTableClient::TImpl {
  asio::io_context Io;
  websocket::stream<tcp::socket> Ws{Io};
  beast::flat_buffer Buffer;
};

TTableClient::TTableClient() : Impl(std::make_unique<TImpl>()) {}
// Defined here, where TImpl is complete, as the unique_ptr needs. It drops the TCP connection
// without a WebSocket closing handshake, so it does not wait for the server.
TTableClient::~TTableClient() {
  beast::error_code ignored;
  Impl->Ws.next_layer().close(ignored);
}

bool TTableClient::Connect(uint16_t port, const std::string& code, const std::string& from) {
  beast::error_code error;
  if (!from.empty()) {
    // The source address has to be bound before connecting, and a socket must be open to be bound;
    // port 0 lets the system pick.
    auto& socket = Impl->Ws.next_layer();
    socket.open(tcp::v4(), error);
    if (!error) socket.bind(tcp::endpoint(asio::ip::make_address(from), 0), error);
    if (error) return false;
  }
  Impl->Ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), error);
  // The preamble goes out as raw bytes, ahead of the HTTP upgrade request that the handshake
  // writes.
  if (!error && !Preamble.empty())
    asio::write(Impl->Ws.next_layer(), asio::buffer(Preamble), error);
  if (error) return false;
  Impl->Ws.handshake("127.0.0.1", "/table?code=" + code, error);
  if (error) return false;
  Impl->Ws.binary(true);
  return true;
}

void TTableClient::Send(const online::TMessage& message) {
  SendBinary(online::Encode(message, ++OutSeq));
}

// Sets the count as well: after number 7 here, the next Send uses 8.
void TTableClient::SendNumbered(const online::TMessage& message, uint32_t seq) {
  OutSeq = seq;
  SendBinary(online::Encode(message, seq));
}

void TTableClient::SendBinary(const std::vector<uint8_t>& bytes) {
  beast::error_code error;
  Impl->Ws.binary(true);
  Impl->Ws.write(asio::buffer(bytes), error);
  if (error) Gone = true;
}

void TTableClient::SendText(const std::string& text) {
  beast::error_code error;
  Impl->Ws.text(true);
  Impl->Ws.write(asio::buffer(text), error);
  Impl->Ws.binary(true);
  if (error) Gone = true;
}

void TTableClient::Ping() {
  beast::error_code error;
  Impl->Ws.ping({}, error);
  if (error) Gone = true;
}

std::optional<online::TMessage> TTableClient::Next(int ms) {
  if (Gone || Stuck) return std::nullopt;
  bool done = false;
  beast::error_code result;
  Impl->Buffer.clear();
  // The handler writes to this call's locals by reference, so no path may return before it has
  // run.
  Impl->Ws.async_read(Impl->Buffer, [&](beast::error_code error, size_t) {
    done = true;
    result = error;
  });
  // A context that has run out of work stays stopped, and run_for would return at once without
  // this.
  Impl->Io.restart();
  Impl->Io.run_for(std::chrono::milliseconds(ms));
  if (!done) {
    // Out of time: the socket is no use after a cancelled read.
    Stuck = true;
    beast::error_code ignored;
    Impl->Ws.next_layer().cancel(ignored);
    // Runs the cancelled read's handler to its end while done and result still exist.
    Impl->Io.restart();
    Impl->Io.run();
    Impl->Ws.next_layer().close(ignored);
    return std::nullopt;
  }
  if (result) {
    Gone = true;
    return std::nullopt;
  }
  const auto data = Impl->Buffer.cdata();
  online::TMessage message;
  const auto decoded =
      online::Decode(std::span(static_cast<const uint8_t*>(data.data()), data.size()),
                     online::TDirection::ToClient, InSeq, message);
  if (decoded != online::TDecodeError::None) {
    Bad += 1;
    return std::nullopt;
  }
  // Counts only frames that decode; a bad one leaves the number where it was.
  InSeq += 1;
  return message;
}

bool TTableClient::WaitEnded(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!Gone && std::chrono::steady_clock::now() < until) {
    // Worked out afresh each time, so a steady flow of messages cannot stretch the wait beyond ms.
    // Less than a millisecond left rounds down to 0, hence the minimum of 1 below.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (!Next(static_cast<int>(std::max<int64_t>(1, left.count()))) && !Gone && Bad == 0) break;
  }
  return Gone;
}

}  // namespace servertest
