/*
 * Turns a heartbeat into one '|'-separated text line and back. encode() shortens the name and
 * firmware, escapes the fields and joins them in a fixed order; decode() splits the text, checks
 * prefix, version and piece count, and then takes the fields from the same positions. The two must
 * change together, since a field is known by its index alone.
 */
#include "glimvane/discovery/heartbeat_message.h"

#include "glimvane/util/split_escaped.h"
#include "glimvane/util/utf8.h"

#include <initializer_list>
#include <system_error>

namespace tessarine {

namespace {

constexpr const char* kPrefix = "HEARTBEAT";
constexpr const char* kVersion = "1";
// Prefix, version, instance id, instance name, product code, address list and firmware version, in
// that order.
constexpr std::size_t kFieldCount = 7;

void appendEscaped(std::string& out, std::string_view field) {
    for (const char c : field) {
        // The backslash is escaped as well as the separator, so that a field ending in a backslash
        // can't swallow the '|' after it.
        if (c == '|' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
}

std::system_error badMessage(const char* what) {
    return std::system_error(std::make_error_code(std::errc::bad_message), what);
}

} // namespace

HeartbeatMessage::HeartbeatMessage(std::string instanceId, std::string instanceName,
                                   std::string productCode, std::string firmwareVersion)
    : instanceId_(std::move(instanceId)),
      instanceName_(std::move(instanceName)),
      productCode_(std::move(productCode)),
      firmwareVersion_(std::move(firmwareVersion)) {}

std::string HeartbeatMessage::encode(const UTF8& utf8) const {
    std::string name;
    std::string firmware;
    // Truncation works on the raw text, before escaping, so it can't split an escape pair.
    // Failures of either step leave as std::system_error, the type
    // HeartbeatSender::sendHeartbeat() catches.
    try {
        name = utf8.truncate(instanceName_, 32, 80);
        firmware = utf8.truncate(firmwareVersion_, 40, 100);
    } catch (const std::exception&) {
        throw badMessage("Truncation failure");
    }
    try {
        std::string out = kPrefix;
        out += '|';
        out += kVersion;
        for (const std::string* field :
             std::initializer_list<const std::string*>{&instanceId_, &name, &productCode_}) {
            out += '|';
            appendEscaped(out, *field);
        }
        out += '|';
        for (std::size_t i = 0; i < addresses_.size(); ++i) {
            if (i > 0)
                out += ',';
            appendEscaped(out, addresses_[i]);
        }
        out += '|';
        appendEscaped(out, firmware);
        out += '|';
        return out;
    } catch (const std::exception&) {
        throw badMessage("Message encoding failure");
    }
}

bool HeartbeatMessage::decode(std::string_view text) {
    std::vector<std::string> pieces = splitEscaped(text, "|");
    // Extra pieces are accepted and ignored, which also covers the '|' that encode() puts after
    // the last field.
    if (pieces.size() < kFieldCount || pieces[0] != kPrefix || pieces[1] != kVersion)
        return false;
    // Split before anything is stored, so that a malformed address field leaves the message
    // as it was.
    std::vector<std::string> addresses = splitEscaped(pieces[5], ",");
    instanceId_ = std::move(pieces[2]);
    instanceName_ = std::move(pieces[3]);
    productCode_ = std::move(pieces[4]);
    addresses_ = std::move(addresses);
    firmwareVersion_ = std::move(pieces[6]);
    return true;
}

} // namespace tessarine
