#pragma once
// Mirrors the connected server's discovery settings from the scene's "Discovery" object and
// changes them with set commands that are sent at once and kept off the undo stack.
#include "common/shell/abstractdiscoveryprovider.h"
#include "common/vey_export.h"

#include <memory>

namespace tessarine {

class GUIDiscovery;
class SceneObjectProvider;

class VEY_EXPORT DiscoveryProvider : public AbstractDiscoveryProvider {
    Q_OBJECT
public:
    // The first values are read on the next turn of the event loop.
    DiscoveryProvider(const SceneObjectProvider* provider, QObject* parent);
    ~DiscoveryProvider() override;

    // -1 until first read.
    int portNumber() const override;
    // The stored value follows the server's change, not this call.
    void setPortNumber(int value) override;
    int heartbeatInterval() const override;
    void setHeartbeatInterval(int value) override;

private Q_SLOTS:
    void handlePortNumberChange();
    void handleHeartbeatIntervalChange();

private:
    std::shared_ptr<GUIDiscovery> discovery_;
    int portNumber_ = -1;
    int heartbeatInterval_ = -1;
};

} // namespace tessarine
