#pragma once
// The reflected network object (name resolution on a context of its own) and the registration
// of the networking types.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <memory>
#include <string>

namespace tessarine {

struct NetworkPrivate;

class GLIM_EXPORT Network : public Object {
public:
    Network();
    ~Network() override;

    // The first address host resolves to, as text (IPv6 with its scope id); false, address
    // unchanged, when it does not resolve. Blocks.
    bool resolve(const std::string& host, std::string& address);

    static void registerType();

private:
    std::unique_ptr<NetworkPrivate> d_;
};

// Registers "Network" and "TcpServer"; once per process. Derived servers register themselves.
GLIM_EXPORT void registerNetwork();

} // namespace tessarine
