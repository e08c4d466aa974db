#pragma once

// A connection from its first byte: page requests, creating a table, and
// the upgrade to a table's WebSocket.
#include <boost/asio/ip/tcp.hpp>
#include <memory>

namespace server {

class TServer;
class TAdmission;

void StartConnection(boost::asio::ip::tcp::socket socket, TServer& server,
                     std::shared_ptr<TAdmission> admission);

}  // namespace server
