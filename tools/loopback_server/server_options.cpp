#include "server_options.h"

#include "usb_storages.h"

#include <charconv>

namespace tessarine {

namespace {

const char* const kUsage =
    "usage: glim-loopback-server --data FOLDER [--address A] [--link-port P] [--http-port P]\n"
    "       [--discovery-port P] [--heartbeat-interval S] [--any-ports]\n"
    "       [--name TEXT] [--extra-slots N] [--io-threads N] [--module-folder F]\n"
    "       [--edid-folder F] [--preview-port P] [--usb NAME]... [--usb-read-rate BYTES]\n"
    "A port of 0 picks a free one; --any-ports does so for every port and sends no heartbeat.\n"
    "--usb plugs in the folder FOLDER/usb/NAME as a USB storage (again for more of them);\n"
    "--usb-read-rate slows its ingestions down to BYTES a second.\n";

template <typename T>
bool readNumber(const std::string& text, T low, T high, T& out) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

} // namespace

std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& arguments, std::string& error) {
    ServerOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--any-ports") {
            options.linkPort = options.httpPort = options.discoveryPort = options.previewPort = 0;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = "missing value of " + name + "\n" + kUsage;
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        bool good = true;
        if (name == "--data")
            options.dataFolder = value;
        else if (name == "--address")
            options.address = value;
        else if (name == "--name")
            options.name = value;
        else if (name == "--module-folder")
            options.moduleFolder = value;
        else if (name == "--edid-folder")
            options.edidFolder = value;
        else if (name == "--link-port")
            good = readNumber<uint16_t>(value, 0, 65535, options.linkPort);
        else if (name == "--http-port")
            good = readNumber<uint16_t>(value, 0, 65535, options.httpPort);
        else if (name == "--discovery-port")
            good = readNumber<uint16_t>(value, 0, 65535, options.discoveryPort);
        else if (name == "--preview-port")
            good = readNumber<uint16_t>(value, 0, 65535, options.previewPort);
        else if (name == "--heartbeat-interval")
            good = readNumber(value, 1, 3600, options.heartbeatSeconds);
        else if (name == "--extra-slots")
            good = readNumber(value, 0, 255 * 255, options.extraSlots);
        else if (name == "--io-threads")
            good = readNumber(value, 1u, 64u, options.ioThreads);
        else if (name == "--usb") {
            good = UsbStorages::isStorageName(value);
            options.usbStorages.push_back(value);
        } else if (name == "--usb-read-rate")
            good = readNumber<uint64_t>(value, 0, uint64_t{1} << 40, options.usbBytesPerSecond);
        else {
            error = "unknown option " + name + "\n" + kUsage;
            return std::nullopt;
        }
        if (!good) {
            error = "bad value of " + name + ": " + value + "\n" + kUsage;
            return std::nullopt;
        }
    }
    if (options.dataFolder.empty()) {
        error = std::string("--data is required\n") + kUsage;
        return std::nullopt;
    }
    return options;
}

} // namespace tessarine
