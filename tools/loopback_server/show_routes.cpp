/*
 * Connects the two HTTP methods of the current-show path to ShowFiles. The GET handler fills the
 * response itself with the exported bytes; the POST handler turns the query into a section list
 * and a force flag, hands them over with the body, and translates the import's result into an HTTP
 * answer. Both handlers hold the ShowFiles by reference, so it must outlive the router's use of
 * them.
 */
#include "show_routes.h"

#include "show_files.h"

#include "glimvane/http/http_context.h"
#include "glimvane/http/http_request.h"
#include "glimvane/http/http_response.h"
#include "glimvane/http/http_router.h"
#include "glimvane/network/core_api_responses.h"

#include <sstream>

namespace tessarine {

namespace {

const char* const kCurrentShow = "/api/core/v1/show/current";

// "a,b,c" as its pieces; empty pieces are dropped.
std::vector<std::string> commaList(const std::string& text) {
    // "audio,,player" gives two pieces and an empty text gives none, so an empty include value
    // reaches importShow as an empty list and takes every section. Spaces are kept: "audio,
    // player" yields " player".
    std::vector<std::string> pieces;
    std::istringstream in(text);
    for (std::string piece; std::getline(in, piece, ',');)
        if (!piece.empty())
            pieces.push_back(piece);
    return pieces;
}

} // namespace

void addShowRoutes(HttpRouter& router, ShowFiles& shows) {
    router.addPath(HttpMethod::GET, kCurrentShow,
                   [&shows](const HttpContext& context) {
                       HttpResponse* response = context.getResponse();
                       response->status = HttpStatus::OK;
                       response->contentType = "application/octet-stream";
                       // "attachment" makes a browser save the bytes under this name instead of
                       // showing them.
                       response->contentDisposition = "attachment; filename=\"default.show\"";
                       response->body = shows.exportShow();
                   },
                   kCurrentShow);
    router.addPath(HttpMethod::POST, kCurrentShow,
                   [&shows](const HttpContext& context) {
                       const auto query = context.getRequest()->getQueryParams();
                       const auto include = query.find("include");
                       const std::vector<std::string> sections =
                           include == query.end() ? std::vector<std::string>() : commaList(include->second);
                       // Only the key's presence counts: "force=0" forces the import too.
                       const bool force = query.count("force") > 0;
                       switch (shows.importShow(context.getRequest()->body, sections, force)) {
                       case ShowFiles::ImportResult::imported:
                           CoreApiResponses::setNoContentResponse(context);
                           return;
                       case ShowFiles::ImportResult::notAShow:
                           CoreApiResponses::setBadRequestResponse(context, "Not a show file.");
                           return;
                       case ShowFiles::ImportResult::unknownSection:
                           CoreApiResponses::setBadRequestResponse(context, "Unknown show section.");
                           return;
                       case ShowFiles::ImportResult::tooNew:
                           CoreApiResponses::setErrorResponse(
                               context, HttpStatus::CONFLICT,
                               "The show was written in a newer show format; import it with force.");
                           return;
                       case ShowFiles::ImportResult::failed:
                           // The one result that leaves the switch; the others have set their
                           // answer and returned, so the error below is not written over them.
                           break;
                       }
                       CoreApiResponses::setErrorResponse(context, HttpStatus::INTERNAL_SERVER_ERROR,
                                                          "The show could not be imported whole.");
                   },
                   kCurrentShow);
}

} // namespace tessarine
