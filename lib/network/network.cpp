/*
 * Resolves host names through a private io_context that lives as long as the Network object, and
 * enters the network types in TypeInfo. Network's parent entry is looked up at the moment of
 * registration.
 */
#include "glimvane/network/network.h"

#include "glimvane/core/typeinfo.h"
#include "glimvane/network/tcp_server.h"

#include "network/resolve_address.h"

namespace tessarine {

struct NetworkPrivate {
    boost::asio::io_context context;
};

Network::Network() : d_(std::make_unique<NetworkPrivate>()) {}

Network::~Network() = default;

bool Network::resolve(const std::string& host, std::string& address) {
    return resolveFirstAddress(d_->context, host, address);
}

void Network::registerType() {
    TypeInfo::add("Network", typeid(Network), TypeInfo::get(typeid(Object)));
}

void registerNetwork() {
    Network::registerType();
    TcpServer::registerType();
}

} // namespace tessarine
