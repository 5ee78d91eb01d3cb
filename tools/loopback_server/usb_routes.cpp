/*
 * Maps two HTTP methods on one path to the USB storages: POST plugs a stick in and DELETE pulls it
 * out. Each handler takes the stick's name from the matched path, calls UsbStorages and turns its
 * result into a status. The handlers keep a reference to the storages, which must therefore live
 * as long as the router can call them.
 */
#include "usb_routes.h"

#include "usb_storages.h"

#include "glimvane/core/json.h"
#include "glimvane/http/http_context.h"
#include "glimvane/http/http_route_match.h"
#include "glimvane/http/http_router.h"
#include "glimvane/network/core_api_responses.h"

namespace tessarine {

namespace {

// The handlers read the variable by the name between the angle brackets, so the two must change
// together.
const char* const kUsbStorage = "/api/loopback/v1/usb/<name>";

} // namespace

void addUsbRoutes(HttpRouter& router, UsbStorages& storages) {
    router.addPath(
        HttpMethod::POST, kUsbStorage,
        [&storages](const HttpContext& context) {
            const std::string& name = context.getMatch()->getVariable("name");
            switch (storages.plug(name)) {
            case UsbStorages::PlugResult::plugged: {
                JsonObject body;
                // Must match the scene path that UsbStorages::plug builds: a stick "a" gives
                // "/device/system/storages/usb-a".
                body.emplace("storage", Json("/device/system/storages/usb-" + name));
                CoreApiResponses::setOkResponse(context, Json(std::move(body)));
                return;
            }
            case UsbStorages::PlugResult::alreadyPlugged:
                CoreApiResponses::setErrorResponse(context, HttpStatus::CONFLICT,
                                                   "The storage is plugged in already.");
                return;
            // Leaves the switch for the bad request answer below; the other cases return by
            // themselves.
            case UsbStorages::PlugResult::badName: break;
            }
            CoreApiResponses::setBadRequestResponse(
                context,
                "A storage is a folder of the usb folder, named by letters, digits, '.', '_' "
                "and '-'.");
        },
        kUsbStorage);
    router.addPath(
        HttpMethod::DELETE, kUsbStorage,
        [&storages](const HttpContext& context) {
            if (storages.unplug(context.getMatch()->getVariable("name")))
                CoreApiResponses::setNoContentResponse(context);
            else
                CoreApiResponses::setErrorResponse(context, HttpStatus::NOT_FOUND,
                                                   "No such storage is plugged in.");
        },
        kUsbStorage);
}

} // namespace tessarine
