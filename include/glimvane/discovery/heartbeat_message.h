#pragma once
// The text form of a discovery heartbeat, one datagram:
//   HEARTBEAT|1|<instance id>|<instance name>|<product code>|<address>,<address>|<firmware>|
// with a backslash before every '|' and backslash inside a field.
#include "glimvane/util/export.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessarine {

class UTF8;

class GLIM_EXPORT HeartbeatMessage {
public:
    HeartbeatMessage() = default;
    HeartbeatMessage(std::string instanceId, std::string instanceName, std::string productCode,
                     std::string firmwareVersion);

    void setInstanceId(std::string text) { instanceId_ = std::move(text); }
    void setInstanceName(std::string text) { instanceName_ = std::move(text); }
    void setProductCode(std::string text) { productCode_ = std::move(text); }
    void setFirmwareVersion(std::string text) { firmwareVersion_ = std::move(text); }
    void setAddresses(std::vector<std::string> addresses) { addresses_ = std::move(addresses); }

    const std::string& instanceId() const { return instanceId_; }
    const std::string& instanceName() const { return instanceName_; }
    const std::string& productCode() const { return productCode_; }
    const std::string& firmwareVersion() const { return firmwareVersion_; }
    const std::vector<std::string>& addresses() const { return addresses_; }

    // The name is shortened to (32, 80), the firmware version to (40, 100). Throws
    // std::system_error (bad message) "Truncation failure" when utf8 fails, "Message encoding
    // failure" when writing fails.
    std::string encode(const UTF8& utf8) const;
    // False, the message unchanged, for a text that is not a version 1 heartbeat. Throws
    // std::runtime_error "Invalid terminal escape" for a text (or address field) ending in a
    // backslash that escapes nothing.
    bool decode(std::string_view text);

private:
    std::string instanceId_;
    std::string instanceName_;
    std::string productCode_;
    std::vector<std::string> addresses_;
    std::string firmwareVersion_;
};

} // namespace tessarine
