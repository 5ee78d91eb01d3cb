#pragma once
// How the core API's handlers fill their answers: success with a JSON body, no content, or an
// error as the JSON object {"error": message}. None of them touches keep-alive.
#include "glimvane/http/http_status.h"
#include "glimvane/util/export.h"

#include <string>

namespace tessarine {

class HttpContext;
class Json;

class GLIM_EXPORT CoreApiResponses {
public:
    struct ErrorResponse {
        HttpStatus status;
        std::string message;
    };

    static const ErrorResponse ResourceNotFound;
    static const ErrorResponse FeedNotFound;
    static const ErrorResponse PlayerIndexNotFound;
    static const ErrorResponse UnknownError;
    static const ErrorResponse ApplyFailed;
    static const ErrorResponse ParseFailed;
    static const ErrorResponse PatchFailed;
    static const ErrorResponse MethodNotAllowed;
    static const ErrorResponse ExternalTimecodeSource;
    static const ErrorResponse MissingLibraryKeys;

    static void setOkResponse(const HttpContext& context, const Json& body);
    // Body, content type and keep-alive stay as they are.
    static void setNoContentResponse(const HttpContext& context);
    static void setErrorResponse(const HttpContext& context, HttpStatus status, std::string message);
    static void setErrorResponse(const HttpContext& context, ErrorResponse error);
    static void setBadRequestResponse(const HttpContext& context, std::string message);
    static void setMissingRequestFieldResponse(const HttpContext& context, const std::string& field);
    static void setMissingQueryParameterResponse(const HttpContext& context, const std::string& name);
};

} // namespace tessarine
