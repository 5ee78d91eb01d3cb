#pragma once
// The firmware release text of the device and its parsed form.
#include "glimvane/util/export.h"

#include <string>

namespace tessarine {

class Json;

// The text of "/opt/moravelle/release.txt" up to its first NUL byte, trailing newline
// included; empty when the file is missing, unreadable or empty.
GLIM_EXPORT std::string getFirmwareVersion();

// A Json object: "major", "minor" and "patch" as numbers and "tag" as the text after them
// (only when not empty) for a text of the form <major>.<minor>.<patch><tag> on one line,
// trailing white space ignored; otherwise zeros and the whole trimmed text as "tag".
// "isPublicRelease" is always true.
// Throws std::out_of_range when a version number does not fit a signed 32-bit integer:
// callers catch it.
GLIM_EXPORT Json parseFirmwareVersion(const std::string& text);

} // namespace tessarine
