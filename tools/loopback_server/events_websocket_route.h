#pragma once
// The events websocket on the HTTP port, where the desktop program opens it:
// "ws://HOST/api/core/v1/events". The route hands its connection to the websocket server that
// the event channels broadcast on.
namespace tessarine {

class HttpRouter;
class WebSocketServer;

void addEventsWebSocketRoute(HttpRouter& router, WebSocketServer& websocket);

} // namespace tessarine
