#include "server_options.h"

#include <charconv>

namespace tessarine {

namespace {

const char* const kUsage =
    "usage: glim-loopback-server --data FOLDER [--address A] [--link-port P] [--http-port P]\n"
    "       [--discovery-port P] [--heartbeat-interval S] [--any-ports]\n"
    "       [--name TEXT] [--extra-slots N] [--io-threads N] [--module-folder F]\n"
    "       [--edid-folder F] [--preview-port P] [--preview-size WxH|full]\n"
    "A port of 0 picks a free one; --any-ports does so for every port and sends no heartbeat.\n"
    "--preview-size draws the outputs at W by H pixels (320x180 by default) or, with full, at\n"
    "their display modes' sizes; preview pictures are the outputs fitted into 512x512.\n";

template <typename T>
bool readNumber(const std::string& text, T low, T high, T& out) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

// "WxH" with both from 1 to 8191, or "full" (0 by 0).
bool readPreviewSize(const std::string& text, ServerOptions& options) {
    if (text == "full") {
        options.previewWidth = options.previewHeight = 0;
        return true;
    }
    const size_t by = text.find('x');
    int width = 0;
    int height = 0;
    if (by == std::string::npos || !readNumber(text.substr(0, by), 1, 8191, width) ||
        !readNumber(text.substr(by + 1), 1, 8191, height))
        return false;
    options.previewWidth = width;
    options.previewHeight = height;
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
        else if (name == "--preview-size")
            good = readPreviewSize(value, options);
        else if (name == "--heartbeat-interval")
            good = readNumber(value, 1, 3600, options.heartbeatSeconds);
        else if (name == "--extra-slots")
            good = readNumber(value, 0, 255 * 255, options.extraSlots);
        else if (name == "--io-threads")
            good = readNumber(value, 1u, 64u, options.ioThreads);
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
