#pragma once
// The core API routes of the loopback server: the media library under "/api/core/v1"
// (medialibrary, collections, playlists) and "/api/core/dev" (cuegroups, the change stream
// "sse" and the event stream "events"), and the system information "/api/core/v1/system".
#include "glimvane/core/json.h"

namespace tessarine {

class EventChannels;
class HttpRouter;
class LibraryEditor;
class LibraryTextCache;

// The read routes answer with texts of the cache, which follows the same library.
void addLibraryRoutes(HttpRouter& router, LibraryEditor& library, LibraryTextCache& texts,
                      EventChannels& channels);
// system is the whole answer of the system information route.
void addSystemRoute(HttpRouter& router, Json system);

} // namespace tessarine
