#pragma once
// Private to the library: the one name lookup of the transport and the network object.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <string>

namespace tessarine {

// The first address of host as text; false, address unchanged, on any resolver error.
inline bool resolveFirstAddress(boost::asio::io_context& context, const std::string& host,
                                std::string& address) {
    boost::asio::ip::tcp::resolver resolver(context);
    boost::system::error_code ec;
    const auto results = resolver.resolve(host, "", ec);
    if (ec || results.empty())
        return false;
    address = results.begin()->endpoint().address().to_string();
    return true;
}

} // namespace tessarine
