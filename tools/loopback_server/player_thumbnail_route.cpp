#include "player_thumbnail_route.h"

#include "playback_host.h"

#include "glimvane/core/surface.h"
#include "glimvane/http/http_context.h"
#include "glimvane/http/http_response.h"
#include "glimvane/http/http_route_match.h"
#include "glimvane/http/http_router.h"
#include "glimvane/network/core_api_responses.h"
#include "glimvane/object/player.h"
#include "glimvane/object/scene.h"
#include "glimvane/playback/feed.h"

#include <QBuffer>
#include <QImage>

#include <charconv>
#include <chrono>

namespace tessarine {

namespace {

using namespace std::chrono_literals;

// Frames drawn after a request before a picture counts as current: the readback of one frame
// may only be sent with the next.
constexpr int kFramesToCurrent = 2;
constexpr auto kPatience = 5s;

// The program feed of player <number>, counted from 1 as the player cards number them; null
// when there is no such player.
Ref<Feed> programFeed(Scene& scene, const std::string& number) {
    int playerNumber = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), playerNumber);
    if (error != std::errc() || end != number.data() + number.size() || playerNumber < 1)
        return {};
    std::lock_guard lock(*scene.getMutex());
    auto* player = dynamic_cast<Player*>(scene.findObject("/device/players/" + std::to_string(playerNumber - 1)));
    return player ? Ref<Feed>(player->getProgram()) : Ref<Feed>();
}

QByteArray encodePng(const Surface& picture) {
    if (picture.type != SurfaceType::rgb24 || !picture.planes[0] || picture.width == 0 || picture.height == 0)
        return {};
    const QImage image(picture.planes[0], int(picture.width), int(picture.height), int(picture.linesizes[0]),
                       QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace

void addPlayerThumbnailRoute(HttpRouter& router, Scene& scene, std::function<PlaybackHost*()> host) {
    router.addPath(
        HttpMethod::GET, "/api/core/dev/players/<player>/program/thumbnail",
        [&scene, host = std::move(host)](const HttpContext& context) {
            const Ref<Feed> feed = programFeed(scene, context.getMatch()->getVariable("player"));
            if (!feed) {
                CoreApiResponses::setErrorResponse(context, CoreApiResponses::PlayerIndexNotFound);
                return;
            }
            // Without a preview client the host draws only while thumbnails are asked for: a
            // picture kept from an earlier time is not the program's picture now.
            PlaybackHost* playback = host();
            if (playback && !playback->wantPictures())
                playback->waitForPictures(kFramesToCurrent, kPatience);
            std::shared_ptr<Surface> picture = feed->getLatestThumbnail();
            if (!picture && playback && playback->waitForPictures(kFramesToCurrent, kPatience))
                picture = feed->getLatestThumbnail();
            const QByteArray png = picture ? encodePng(*picture) : QByteArray();
            if (png.isEmpty()) {
                CoreApiResponses::setErrorResponse(context, HttpStatus::INTERNAL_SERVER_ERROR, "No picture yet.");
                return;
            }
            HttpResponse* response = context.getResponse();
            response->status = HttpStatus::OK;
            response->contentType = "image/png";
            response->body.assign(png.constData(), size_t(png.size()));
        },
        "player program thumbnail");
}

} // namespace tessarine
