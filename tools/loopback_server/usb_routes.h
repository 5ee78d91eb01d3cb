#pragma once
// The loopback server's test hook for its USB storages, on the HTTP port (not a route of the
// media server's API): POST "/api/loopback/v1/usb/<name>" plugs in the folder
// "<data folder>/usb/<name>" (200 with {"storage": scene path}; 409 when it is plugged in
// already; 400 for a name that is not a plain folder name), DELETE pulls it out (204; 404 when
// it is not plugged in).
namespace tessarine {

class HttpRouter;
class UsbStorages;

void addUsbRoutes(HttpRouter& router, UsbStorages& storages);

} // namespace tessarine
