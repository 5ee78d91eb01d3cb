/*
 * Fills HTTP responses for the API: a status with a JSON body, or a bare status for success
 * without content. Every error setter ends in the one that takes a status and a message, so all
 * errors share the body {"error": message}. The setters write into the context's response in
 * place, so the context must have one, and a later call overwrites the status of an earlier one.
 */
#include "glimvane/network/core_api_responses.h"

#include "glimvane/core/json.h"
#include "glimvane/http/http_context.h"
#include "glimvane/http/http_response.h"

namespace tessarine {

using Error = CoreApiResponses::ErrorResponse;

// Ready-made errors to pass to setErrorResponse(). Clients see both the status and the text, so a
// change to either shows outside the program.
const Error CoreApiResponses::ResourceNotFound{HttpStatus::NOT_FOUND, "Requested resource not found."};
const Error CoreApiResponses::FeedNotFound{HttpStatus::NOT_FOUND, "Feed not Found."};
const Error CoreApiResponses::PlayerIndexNotFound{HttpStatus::NOT_FOUND, "Player Index not Found."};
const Error CoreApiResponses::UnknownError{HttpStatus::INTERNAL_SERVER_ERROR, "An unknown error occurred."};
const Error CoreApiResponses::ApplyFailed{HttpStatus::BAD_REQUEST, "Failed to apply received data."};
const Error CoreApiResponses::ParseFailed{HttpStatus::BAD_REQUEST, "Failed to parse received data."};
const Error CoreApiResponses::PatchFailed{HttpStatus::BAD_REQUEST, "Patch operation(s) failed."};
const Error CoreApiResponses::MethodNotAllowed{HttpStatus::METHOD_NOT_ALLOWED, "Requested method not allowed."};
// Answers 405 like MethodNotAllowed, but its message tells the client that the external source is
// the reason.
const Error CoreApiResponses::ExternalTimecodeSource{
    HttpStatus::METHOD_NOT_ALLOWED, "Timecode source controls cannot be used with external source."};
const Error CoreApiResponses::MissingLibraryKeys{HttpStatus::BAD_REQUEST,
                                                 "Missing 'collections' and/or 'playlists' key."};

void CoreApiResponses::setOkResponse(const HttpContext& context, const Json& body) {
    context.getResponse()->status = HttpStatus::OK;
    context.getResponse()->setJson(body);
}

void CoreApiResponses::setNoContentResponse(const HttpContext& context) {
    // Only the status is set: a 204 response carries no body, and one stored earlier is not
    // cleared here.
    context.getResponse()->status = HttpStatus::NO_CONTENT;
}

void CoreApiResponses::setErrorResponse(const HttpContext& context, HttpStatus status, std::string message) {
    Json body;
    body["error"] = Json(std::move(message));
    context.getResponse()->status = status;
    context.getResponse()->setJson(body);
}

void CoreApiResponses::setErrorResponse(const HttpContext& context, ErrorResponse error) {
    // The error arrives by value, so moving its message out empties the copy and leaves the shared
    // constant intact.
    setErrorResponse(context, error.status, std::move(error.message));
}

void CoreApiResponses::setBadRequestResponse(const HttpContext& context, std::string message) {
    setErrorResponse(context, HttpStatus::BAD_REQUEST, std::move(message));
}

void CoreApiResponses::setMissingRequestFieldResponse(const HttpContext& context, const std::string& field) {
    // For the field "url" the client gets status 400 and {"error": "Missing field 'url' from the
    // request."}.
    setBadRequestResponse(context, "Missing field '" + field + "' from the request.");
}

void CoreApiResponses::setMissingQueryParameterResponse(const HttpContext& context, const std::string& name) {
    setBadRequestResponse(context, "Missing parameter '" + name + "' from the query.");
}

} // namespace tessarine
