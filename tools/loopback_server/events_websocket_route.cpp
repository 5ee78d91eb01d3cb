#include "events_websocket_route.h"

#include "glimvane/http/http_context.h"
#include "glimvane/http/http_router.h"
#include "glimvane/network/websocket_server.h"

namespace tessarine {

void addEventsWebSocketRoute(HttpRouter& router, WebSocketServer& websocket) {
    // The websocket server answers the handshake, refusals included: a plain GET here is no
    // upgrade and gets its 400 from it.
    router.addPath(HttpMethod::GET, "/api/core/v1/events",
                   [&websocket](const HttpContext& context) { websocket.acceptUpgrade(*context.getClient()); },
                   "events websocket");
}

} // namespace tessarine
