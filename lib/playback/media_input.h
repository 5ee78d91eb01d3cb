#pragma once
// The input a pipeline may open for a slot's media URL. Slot URLs come from clients, so a
// file must lie inside the media folder and any other scheme must be one a registered demuxer
// serves.
#include <optional>
#include <string>

namespace tessarine {

// The media folder of the running application, else the server's default one.
std::string playbackMediaRoot();
// The path or URL to hand the pipeline; none, with a WARNING, for a refused URL.
std::optional<std::string> resolveMediaInput(const std::string& url);

} // namespace tessarine
