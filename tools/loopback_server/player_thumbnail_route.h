#pragma once
// GET /api/core/dev/players/<n>/program/thumbnail: player n's program picture as a PNG (the
// latest preview picture of its program feed, at the preview size), for the program's player
// cards. n counts from 1, as the cards number players: 1 is /device/players/0. A player that
// does not exist answers 404.
#include <functional>

namespace tessarine {

class HttpRouter;
class PlaybackHost;
class Scene;

// host gives the running playback host, or null before it runs.
void addPlayerThumbnailRoute(HttpRouter& router, Scene& scene, std::function<PlaybackHost*()> host);

} // namespace tessarine
