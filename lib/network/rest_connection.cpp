/*
 * Answers HTTP requests with JSON by parsing the request target into a path and looking it up in
 * the scene. handleRequest takes the scene's mutex and picks a handler by method, so the handlers
 * run with the lock held. parsePath and parseJson send the 400 answer themselves before returning
 * false, and the handler then just returns; this keeps it at one answer per request. Successful
 * answers and the 500 pass keepAlive as false, while 400, 404 and 405 keep the request's own
 * setting.
 */
#include "glimvane/network/rest_connection.h"

#include "glimvane/core/json.h"
#include "glimvane/core/path.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/core/variant.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"
#include "core/json_finite.h"
#include "util/log_excerpt.h"

namespace tessarine {

using Kind = ScenePointer::Kind;

namespace {

// One shared instance, built on first use, is the body of the answers that carry no data.
const Json& emptyObject() {
    static const Json empty(JsonObject{});
    return empty;
}

// The variant type is guessed from the JSON value alone; the type of the target property plays no
// part here.
bool toArgument(const Json& json, Variant& out) { return Json::toVariant(json, out, Json::guessVariantType(json)); }

// True means the body must be refused. This only logs: unlike parsePath and parseJson it sends
// nothing, so the caller has to answer.
bool refuseNonFinite(const Json& body) {
    if (!holdsNonFiniteNumber(body))
        return false;
    TLOG_WARNING("Could not convert {} to variant", body.toString());
    return true;
}

} // namespace

RestConnection::RestConnection(Scene* scene, std::shared_ptr<AbstractTcpClient> client)
    : HttpConnection(std::move(client)), scene(scene) {}

RestConnection::~RestConnection() = default;

void RestConnection::registerType() {
    // The base type must be registered before RestConnection looks it up as its parent; the check
    // avoids adding it twice.
    if (!TypeInfo::get(typeid(HttpConnection)))
        TypeInfo::add("HttpConnection", typeid(HttpConnection), TypeInfo::get(typeid(Object)));
    TypeInfo::add("RestConnection", typeid(RestConnection), TypeInfo::get(typeid(HttpConnection)));
}

void RestConnection::answer(HttpStatus status, const Json& body, bool keepAlive) {
    HttpResponse response(status);
    response.setJson(body);
    response.keepAlive = keepAlive;
    sendResponse(response);
}

void RestConnection::notFound(const HttpRequest& request) {
    answer(HttpStatus::NOT_FOUND, emptyObject(), request.keepAlive);
}

void RestConnection::badRequest(const HttpRequest& request) {
    answer(HttpStatus::BAD_REQUEST, emptyObject(), request.keepAlive);
}

void RestConnection::handleBadRequest(const HttpRequest& request) { badRequest(request); }

bool RestConnection::parsePath(const HttpRequest& request, Path& path) {
    if (path.parseString(request.target))
        return true;
    badRequest(request);
    return false;
}

bool RestConnection::parseJson(const HttpRequest& request, Json& json) {
    if (Json::parseString(request.body, json))
        return true;
    TLOG_WARNING("Could not parse JSON from '{}'", logExcerpt(request.body));
    badRequest(request);
    return false;
}

void RestConnection::handleRequest(const HttpRequest& request) {
    // Comes before the lock because the mutex belongs to the scene.
    if (!scene) {
        answer(HttpStatus::INTERNAL_SERVER_ERROR, emptyObject(), false);
        return;
    }
    // Held until the handler has answered, so the pointer that find returns is used under the same
    // lock it was found under.
    std::lock_guard lock(*scene->getMutex());
    switch (request.method) {
    case HttpMethod::GET: handleGet(request); break;
    case HttpMethod::POST: handlePost(request); break;
    case HttpMethod::PUT: handlePut(request); break;
    case HttpMethod::DELETE: handleDelete(request); break;
    default:
        // No handler changes the scene by PATCH; the client gets an answer instead of a wait.
        answer(HttpStatus::METHOD_NOT_ALLOWED, emptyObject(), request.keepAlive);
        break;
    }
}

void RestConnection::handleGet(const HttpRequest& request) {
    Path path;
    if (!parsePath(request, path))
        return;
    const ScenePointer pointer = scene->find(PathView(path));
    switch (pointer.kind) {
    case Kind::NonExistent: notFound(request); return;
    case Kind::Property: {
        Variant value;
        Json json;
        scene->getProperty(pointer, value);
        Json::fromVariant(value, json);
        answer(HttpStatus::OK, json, false);
        return;
    }
    case Kind::Properties: {
        VariantMap values;
        scene->getProperties(pointer, values);
        Json json(JsonObject{});
        for (const auto& [name, value] : values)
            Json::fromVariant(value, json[name]);
        answer(HttpStatus::OK, json, false);
        return;
    }
    default: badRequest(request); return;
    }
}

void RestConnection::handlePost(const HttpRequest& request) {
    Path path;
    Json body;
    // The order matters: after a bad path the body is not parsed, otherwise a request with both
    // faults would be answered twice.
    if (!parsePath(request, path) || !parseJson(request, body))
        return;
    // Runs before the lookup, so such a body gets 400 even when the path does not exist.
    if (refuseNonFinite(body)) {
        badRequest(request);
        return;
    }
    const ScenePointer pointer = scene->find(PathView(path));
    switch (pointer.kind) {
    case Kind::NonExistent: notFound(request); return;
    case Kind::Element:
        if (scene->addObject(pointer))
            answer(HttpStatus::OK, emptyObject(), false);
        else
            badRequest(request);
        return;
    case Kind::Property: {
        Variant value;
        // The whole body is the new value, and replaceProperty runs only once the conversion has
        // succeeded.
        if (toArgument(body, value) && scene->replaceProperty(pointer, value))
            answer(HttpStatus::OK, emptyObject(), false);
        else
            badRequest(request);
        return;
    }
    case Kind::Method: {
        if (body.type() != JSON_OBJECT) {
            TLOG_WARNING("Expecting {} as body", toStr(JSON_OBJECT));
            badRequest(request);
            return;
        }
        VariantMap arguments;
        // Member names become argument names: {"a": 1, "b": 2} yields the entries a and b, and {}
        // calls the method without arguments.
        for (const auto& [name, value] : body.asObject())
            toArgument(value, arguments[name]);
        scene->invokeMethod(pointer, arguments);
        answer(HttpStatus::OK, emptyObject(), false);
        return;
    }
    default: answer(HttpStatus::OK, emptyObject(), false); return;
    }
}

void RestConnection::handlePut(const HttpRequest& request) {
    Path path;
    if (parsePath(request, path))
        answer(HttpStatus::OK, emptyObject(), false);
}

void RestConnection::handleDelete(const HttpRequest& request) {
    Path path;
    if (!parsePath(request, path))
        return;
    // The lookup result goes straight to removeObject, so a target it refuses is answered with
    // 400, not 404.
    if (scene->removeObject(scene->find(PathView(path))))
        answer(HttpStatus::OK, emptyObject(), false);
    else
        badRequest(request);
}

} // namespace tessarine
