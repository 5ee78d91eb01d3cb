#pragma once
// The migration of a library file text as loading needs it: with the version it was read as,
// and none when it holds values of an unexpected type or numbers beyond a double.
#include <optional>
#include <string>

namespace tessarine {

class MediaLibraryPersistence;

// Text that does not parse comes back unchanged with the current version, so that loading
// refuses it as unparsable.
std::optional<std::string> migrateFile(const MediaLibraryPersistence& keeper,
                                       const std::string& text, int& version);

} // namespace tessarine
