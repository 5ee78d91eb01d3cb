/*
 * Registers the handlers that connect HTTP requests to the library. Reads are answered from the
 * text cache, writes are checked and passed to the editor, and the two stream routes turn their
 * connection into an event stream and hand it to the channels. A write handler returns as soon as
 * a step has set an error, so the no-content answer is reached only when the change was made. The
 * handlers keep references to the editor, the cache and the channels, which must therefore outlive
 * the router's use of them.
 */
#include "library_routes.h"

#include "event_channels.h"
#include "loopback_http_server.h"
#include "library_editor.h"
#include "library_text_cache.h"

#include "glimvane/core/patch.h"
#include "glimvane/http/http_context.h"
#include "glimvane/http/http_request.h"
#include "glimvane/http/http_response.h"
#include "glimvane/http/http_router.h"
#include "glimvane/media/media_library_patcher.h"
#include "glimvane/network/core_api_responses.h"

#include <memory>
#include <set>

namespace tessarine {

namespace {

const std::string kStable = "/api/core/v1";
const std::string kDevelopment = "/api/core/dev";

// The request's body as JSON; answers ParseFailed and gives false when it is none.
bool bodyJson(const HttpContext& context, Json& json) {
    // On false the error response is already set, so the caller has only to return without
    // answering again.
    if (Json::parseString(context.getRequest()->body, json))
        return true;
    CoreApiResponses::setErrorResponse(context, CoreApiResponses::ParseFailed);
    return false;
}

// Answers as CoreApiResponses::setOkResponse would with library.read(member), with the
// cache's text of it (answerWithText).
void addRead(HttpRouter& router, const std::string& path, LibraryTextCache& texts,
             const std::string& member) {
    // The member name is captured by value because the handler runs long after this call has
    // returned, while the cache is captured by reference. The path is also passed last, where the
    // other routes give a short description.
    router.addPath(
        HttpMethod::GET, path,
        [&texts, member](const HttpContext& context) {
            answerWithText(texts, member, *context.getResponse());
        },
        path);
}

} // namespace

void addLibraryRoutes(HttpRouter& router, LibraryEditor& library, LibraryTextCache& texts,
                      EventChannels& channels) {
    // The empty member name asks for the text of the whole library.
    addRead(router, kStable + "/medialibrary", texts, {});
    addRead(router, kStable + "/collections", texts, "collections");
    addRead(router, kStable + "/playlists", texts, "playlists");
    addRead(router, kDevelopment + "/cuegroups", texts, "cuegroups");

    router.addPath(HttpMethod::POST, kStable + "/medialibrary",
                   [&library](const HttpContext& context) {
                       Json json;
                       if (!bodyJson(context, json))
                           return;
                       // Cue groups alone are not enough: {"cuegroups": {}} is refused here, while
                       // {"playlists": {}} goes on to the editor. The type is tested first, so
                       // hasKey() is asked only of an object.
                       if (json.type() != JSON_OBJECT ||
                           (!json.hasKey("collections") && !json.hasKey("playlists"))) {
                           CoreApiResponses::setErrorResponse(context, CoreApiResponses::MissingLibraryKeys);
                           return;
                       }
                       // By the time this returns true the listeners have been told and the slot
                       // refresh, if one is set, has run, so the client gets its answer after
                       // both.
                       if (!library.replace(json)) {
                           CoreApiResponses::setErrorResponse(context, CoreApiResponses::ApplyFailed);
                           return;
                       }
                       CoreApiResponses::setNoContentResponse(context);
                   },
                   "replace library");

    router.addPath(HttpMethod::POST, kStable + "/playlists",
                   [&library](const HttpContext& context) {
                       Json json;
                       if (!bodyJson(context, json))
                           return;
                       // JSON of the wrong shape answers ApplyFailed; ParseFailed is kept for a
                       // body that is not JSON at all.
                       if (json.type() != JSON_ARRAY) {
                           CoreApiResponses::setErrorResponse(context, CoreApiResponses::ApplyFailed);
                           return;
                       }
                       // The playlists of the array take the numbers 1, 2, ... in its order.
                       JsonObject numbered;
                       // The array [A, B] becomes {"playlists": {"1": A, "2": B}}, the keyed form
                       // the library reads. An empty array becomes an empty object, still under
                       // the "playlists" key.
                       unsigned number = 1;
                       for (const Json& playlist : json.asArray())
                           numbered.emplace(std::to_string(number++), playlist);
                       JsonObject replacement;
                       replacement.emplace("playlists", Json(std::move(numbered)));
                       if (!library.replace(Json(std::move(replacement)))) {
                           CoreApiResponses::setErrorResponse(context, CoreApiResponses::ApplyFailed);
                           return;
                       }
                       CoreApiResponses::setNoContentResponse(context);
                   },
                   "replace playlists");

    router.addPath(HttpMethod::PATCH, kStable + "/medialibrary",
                   [&library](const HttpContext& context) {
                       Json json;
                       if (!bodyJson(context, json))
                           return;
                       Patch patch;
                       // Two different failures answer ParseFailed: a body that is not JSON, and
                       // JSON that does not read as a patch. A patch that reads well but cannot be
                       // applied answers PatchFailed below.
                       if (!patch.parseJson(json)) {
                           CoreApiResponses::setErrorResponse(context, CoreApiResponses::ParseFailed);
                           return;
                       }
                       // The patcher's own result code is not passed on; the client sees the same
                       // error for whatever reason the patch was refused.
                       if (library.applyPatch(patch) != MediaLibraryPatcher::applied) {
                           CoreApiResponses::setErrorResponse(context, CoreApiResponses::PatchFailed);
                           return;
                       }
                       CoreApiResponses::setNoContentResponse(context);
                   },
                   "patch library");

    router.addPath(HttpMethod::GET, kDevelopment + "/sse",
                   [&channels](const HttpContext& context) {
                       // The cast is unchecked, so this route may only be served by a server whose
                       // clients are LoopbackConnection objects.
                       auto* connection = static_cast<LoopbackConnection*>(context.getClient());
                       const auto query = context.getRequest()->getQueryParamsMulti();
                       std::set<std::string> topics;
                       // Repeated parameters are gathered into a set, so topic=a&topic=b&topic=a
                       // gives a and b. Without the parameter the set handed on is empty.
                       if (auto found = query.find("topic"); found != query.end())
                           topics.insert(found->second.begin(), found->second.end());
                       // The stream is started before the channels learn of the connection, so
                       // that nothing they send can come ahead of the start.
                       connection->startEventStream();
                       channels.addChangeStream(connection, std::move(topics));
                   },
                   "library change stream");

    router.addPath(HttpMethod::GET, kDevelopment + "/events",
                   [&channels](const HttpContext& context) {
                       auto* connection = static_cast<LoopbackConnection*>(context.getClient());
                       // The same order as for the change stream: start first, then hand the
                       // connection over.
                       connection->startEventStream();
                       channels.addEventStream(connection);
                   },
                   "event stream");
}

void addSystemRoute(HttpRouter& router, Json system) {
    // The JSON is moved into the handler and stays as it was at registration, so each request gets
    // the same answer.
    router.addPath(HttpMethod::GET, kStable + "/system",
                   [system = std::move(system)](const HttpContext& context) {
                       CoreApiResponses::setOkResponse(context, system);
                   },
                   "system information");
}

} // namespace tessarine
