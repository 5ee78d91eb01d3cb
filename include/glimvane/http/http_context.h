#pragma once
// What a route handler receives: pointers to the objects its connection owns for one request.
#include "glimvane/util/export.h"

namespace tessarine {

class HttpConnection;
struct HttpRequest;
struct HttpResponse;
struct HttpRouteMatch;

class GLIM_EXPORT HttpContext {
public:
    HttpContext(HttpConnection* client, const HttpRequest* request, const HttpRouteMatch* match,
                HttpResponse* response)
        : client_(client), request_(request), match_(match), response_(response) {}

    HttpConnection* getClient() const { return client_; }
    const HttpRequest* getRequest() const { return request_; }
    const HttpRouteMatch* getMatch() const { return match_; }
    HttpResponse* getResponse() const { return response_; }
    // Copies every field into the response the context points to.
    void setResponse(const HttpResponse& response) const;

private:
    HttpConnection* client_;
    const HttpRequest* request_;
    const HttpRouteMatch* match_;
    HttpResponse* response_;
};

} // namespace tessarine
