#pragma once
// Entry point of the EDID decoder: decodes a display's identification data (raw bytes or
// hexadecimal text) into its product name, serial number and display modes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "glimvane/core/display_output.h"
#include "glimvane/util/export.h"

namespace tessarine {

class my_edid_state;

// The preferred and detailed modes, and all other modes.
struct GLIM_EXPORT EdidModelines {
    std::vector<DisplayModeline> first;
    std::vector<DisplayModeline> second;
};

class GLIM_EXPORT EDID {
public:
    EDID();
    ~EDID();
    EDID(const EDID&) = delete;
    EDID& operator=(const EDID&) = delete;

    // True when the data was decoded (also when it does not conform), false when it was
    // rejected before decoding.
    bool parse(const std::vector<unsigned char>& data);
    // Hexadecimal text, two digits per byte, no separators.
    bool parse(std::string_view text);

    const std::string& getProductName() const;
    const std::string& getSerialNo() const;
    EdidModelines getModelines() const;

    int failureCount() const { return failure_count; }
    int warningCount() const { return warning_count; }

    static const std::string emptyStr;

private:
    std::unique_ptr<my_edid_state> state;
    int failure_count = 0;
    int warning_count = 0;
};

// Whether text is EDID hexadecimal text: an even number of hexadecimal digits and nothing else
// (the empty text included).
GLIM_EXPORT bool isEdidHexText(std::string_view text);
// EDID bytes as hexadecimal text, two lower-case digits per byte.
GLIM_EXPORT std::string edidBytesToHex(std::string_view bytes);
// The bytes of EDID hexadecimal text; empty when isEdidHexText refuses it.
GLIM_EXPORT std::vector<unsigned char> edidHexTextToBytes(std::string_view text);

} // namespace tessarine
