#pragma once
// Private to the library: what an HTTP connection gives to the protocol that takes it over
// (a websocket asked for by an upgrade request): its socket and the request that asked.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <functional>

namespace tessarine {

class HttpConnection;

struct HttpHandOver {
    boost::asio::ip::tcp::socket socket;
    boost::beast::http::request<boost::beast::http::string_body> request;
};

// Makes the connection stop reading and answering at once, then, on its strand, passes its
// socket and its last request to take. A second call, or a connection without a socket, does
// nothing (take is not called).
void handOverHttpConnection(HttpConnection& connection, std::function<void(HttpHandOver)> take);

} // namespace tessarine
