#pragma once
// The per-media routes of the loopback server: "/api/core/v1/metadata/?contentUrl=URL" answers
// a media file's metadata record as JSON, "/api/core/v1/thumbnails/?file=URL" its thumbnail as
// a JPEG picture. URL is a media URL, percent-encoded once more for the query. An unknown or
// not yet described file is not found (404); a missing item or a URL of another scheme is a
// bad request (400); a URL that leads out of the media folder is refused (403).
namespace tessarine {

class HttpRouter;
class MediaCatalog;

void addMediaRoutes(HttpRouter& router, const MediaCatalog& catalog);

} // namespace tessarine
