/*
 * Answers two GET requests from the sidecars that a media catalog locates. Both handlers go the
 * same way: locateQueried turns a query item into a catalog location, the handler reads one
 * sidecar of it, and the response is filled from that. When locateQueried returns nothing it has
 * already written the error response, so the handler must return without writing another.
 */
#include "media_routes.h"

#include "media_catalog.h"

#include "glimvane/core/json.h"
#include "glimvane/http/http_context.h"
#include "glimvane/http/http_request.h"
#include "glimvane/http/http_response.h"
#include "glimvane/http/http_router.h"
#include "glimvane/network/core_api_responses.h"
#include "glimvane/util/uriutils.h"

#include <fstream>
#include <iterator>
#include <optional>

namespace tessarine {

namespace {

// The file that the query item names, or nothing after answering why not.
std::optional<MediaCatalog::Location> locateQueried(const HttpContext& context, const MediaCatalog& catalog,
                                                    const std::string& item) {
    const auto query = context.getRequest()->getQueryParams();
    const auto found = query.find(item);
    if (found == query.end()) {
        CoreApiResponses::setMissingQueryParameterResponse(context, item);
        return std::nullopt;
    }
    // One layer of percent-encoding comes off before the catalog judges the URL, so its scheme and
    // folder checks see the decoded text: "a%2520b" passed to uriDecode becomes "a%20b".
    const MediaCatalog::Location location = catalog.locate(URIUtils::uriDecode(found->second));
    switch (location.status) {
    case MediaCatalog::Location::found:
        return location;
    case MediaCatalog::Location::invalidUrl:
        CoreApiResponses::setBadRequestResponse(context, "Invalid media URL.");
        break;
    case MediaCatalog::Location::outsideMediaFolder:
        CoreApiResponses::setErrorResponse(context, HttpStatus::FORBIDDEN, "Media URL outside the media folder.");
        break;
    case MediaCatalog::Location::missing:
        CoreApiResponses::setErrorResponse(context, CoreApiResponses::ResourceNotFound);
        break;
    }
    // Reached by the failing cases once their response is set; a status added later needs a case
    // of its own, or the request ends here without an answer.
    return std::nullopt;
}

// False when the file cannot be opened, with bytes left as they were; an empty file is a success
// with empty bytes. Binary mode keeps line-end translation from altering a picture.
bool readWhole(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

// The handlers hold the catalog by reference, so it must outlive the router's use of them.
void addMediaRoutes(HttpRouter& router, const MediaCatalog& catalog) {
    router.addPath(HttpMethod::GET, "/api/core/v1/metadata",
                   [&catalog](const HttpContext& context) {
                       const auto location = locateQueried(context, catalog, "contentUrl");
                       if (!location)
                           return;
                       Json metadata;
                       // A located media may still have no readable record; that is answered as
                       // not found too.
                       if (!catalog.readMetadata(location->metadataSidecar, metadata)) {
                           CoreApiResponses::setErrorResponse(context, CoreApiResponses::ResourceNotFound);
                           return;
                       }
                       CoreApiResponses::setOkResponse(context, metadata);
                   },
                   "media metadata");

    router.addPath(HttpMethod::GET, "/api/core/v1/thumbnails",
                   [&catalog](const HttpContext& context) {
                       const auto location = locateQueried(context, catalog, "file");
                       if (!location)
                           return;
                       std::string picture;
                       if (!readWhole(location->thumbnailSidecar, picture)) {
                           CoreApiResponses::setErrorResponse(context, CoreApiResponses::ResourceNotFound);
                           return;
                       }
                       // The body is raw picture bytes, not JSON, so status, type and body are set
                       // by hand here.
                       HttpResponse* response = context.getResponse();
                       response->status = HttpStatus::OK;
                       response->contentType = "image/jpeg";
                       response->body = std::move(picture);
                   },
                   "media thumbnail");
}

} // namespace tessarine
