/*
 * Turns the command line into a ServerOptions, or into an error text that ends with the usage. One
 * pass goes over the arguments from left to right: flags are handled first, then options that take
 * the next argument as their value. The small readers above the parser check numbers, interface
 * lists and sizes, and report a bad value by returning false. The first mistake ends the parse and
 * nothing of the half-filled options is returned.
 */
#include "server_options.h"

#include "usb_storages.h"

#include <charconv>

namespace tessarine {

namespace {

// The pieces join into one string, so each has to end its own line. A doubled backslash in the
// source prints as a single one.
const char* const kUsage =
    "usage: glim-loopback-server --data FOLDER [--address A] [--link-port P] [--http-port P]\n"
    "       [--discovery-port P] [--heartbeat-interval S] [--any-ports]\n"
    "       [--name TEXT] [--extra-slots N] [--io-threads N] [--module-folder F]\n"
    "       [--edid-folder F] [--display OUTPUT=EDIDFILE]... [--preview-port P]\n"
    "       [--preview-size WxH|full]\n"
    "       [--heartbeat-interface NAME[,NAME...]]... [--firmware VERSION]\n"
    "       [--public-release] [--record FILE] [--record-content-types] [--usb NAME]...\n"
    "       [--usb-read-rate BYTES] [--play-demo]\n"
    "A port of 0 picks a free one; --any-ports does so for every port and sends no heartbeat.\n"
    "The discovery port (0, or 1024 to 49151) and the heartbeat interval are where the scene's\n"
    "discovery settings start; a show's saved settings, and clients, change them from there.\n"
    "--heartbeat-interface sends heartbeats only on the interfaces named (default: on every\n"
    "multicast-capable one). --firmware and --public-release set the firmware version and\n"
    "release kind the server reports (default 0.1.0-loopback, not a public release).\n"
    "--record appends one line per received request to FILE, flushed at once:\n"
    "  link <line>                    a line received on the patch link\n"
    "  http <METHOD> <target> <body>  an HTTP request (the body may be empty)\n"
    "  type <content type>            with --record-content-types, after an HTTP request\n"
    "                                 that has a Content-Type header\n"
    "Line, target and body are escaped: \\\\ for a backslash, \\n, \\r, \\t, and \\xHH for\n"
    "other control bytes and, in the target, for a space.\n"
    "--display gives the server that output with a display of that EDID file (again for more\n"
    "of them) in place of its two default ones (HDMI-1 and DP-1 of the EDID folder).\n"
    "--preview-size draws the outputs at W by H pixels (320x180 by default) or, with full, at\n"
    "their display modes' sizes; preview pictures are the outputs fitted into 512x512.\n"
    "--usb plugs in the folder FOLDER/usb/NAME as a USB storage (again for more of them);\n"
    "--usb-read-rate slows its ingestions down to BYTES a second.\n"
    "--play-demo starts every player with the demo library's countdown on program and its\n"
    "loop on preview, both repeating (a feed a saved show brought back keeps its media).\n";

// T is deduced from low, high and out together, so they must agree. Plain literals are int, which
// is why callers with a uint16_t or uint64_t target name T themselves.
template <typename T>
bool readNumber(const std::string& text, T low, T high, T& out) {
    // Parsed into a local, so out keeps its default when the text is refused. The whole text must
    // be the number: "80x" stops before the end, and an empty text or a value too large for T
    // gives an error.
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

// "lo" or "lo,eth0"; an empty name is refused.
bool addInterfaces(const std::string& list, std::vector<std::string>& names) {
    // For "lo,eth0" the comma is at 2, so "lo" is taken and start becomes 3; no further comma is
    // found, so the rest, "eth0", is the last name. For "lo," start equals the length, the rest is
    // empty and the list is refused.
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (name.empty())
            return false;
        // Names ahead of an empty one are already stored when the list is refused; the parser then
        // drops the options as a whole. A repeated option adds to the same list.
        names.push_back(name);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// "WxH" with both from 1 to 8191, or "full" (0 by 0).
bool readPreviewSize(const std::string& text, ServerOptions& options) {
    if (text == "full") {
        options.previewWidth = options.previewHeight = 0;
        return true;
    }
    // "320x180" splits at 3 into 320 and 180. "320x180x2" is refused because "180x2" is not wholly
    // a number, and "320x0" because 0 is below the range; 0 by 0 comes only from "full".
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
            // Order counts: "--http-port 8080 --any-ports" ends with port 0, while "--any-ports
            // --http-port 8080" keeps 8080 and frees only the others.
            options.linkPort = options.httpPort = options.discoveryPort = options.previewPort = 0;
            continue;
        }
        if (name == "--public-release") {
            options.publicRelease = true;
            continue;
        }
        if (name == "--play-demo") {
            options.playDemo = true;
            continue;
        }
        if (name == "--record-content-types") {
            options.recordContentTypes = true;
            continue;
        }
        // From here on a name needs a value, so even an unknown option is reported as missing its
        // value when it comes last. The next argument is taken as the value whatever it looks
        // like, a leading "--" included.
        if (i + 1 >= arguments.size()) {
            error = "missing value of " + name + "\n" + kUsage;
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        // Stays true for the plain text options, which take the value as it is; only the branches
        // with a check change it.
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
        else if (name == "--display") {
            const size_t equals = value.find('=');
            // Split at the first equals sign, with text needed on both sides: "HDMI-1=a=b.bin"
            // gives the output "HDMI-1" and the file "a=b.bin", while "=a.bin" and "HDMI-1=" are
            // refused.
            good = equals != std::string::npos && equals > 0 && equals + 1 < value.size();
            if (good)
                options.displays.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else if (name == "--firmware")
            options.firmwareVersion = value;
        else if (name == "--record")
            options.recordFile = value;
        else if (name == "--heartbeat-interface")
            good = addInterfaces(value, options.heartbeatInterfaces);
        else if (name == "--link-port")
            good = readNumber<uint16_t>(value, 0, 65535, options.linkPort);
        else if (name == "--http-port")
            good = readNumber<uint16_t>(value, 0, 65535, options.httpPort);
        else if (name == "--discovery-port")
            // The scene's discovery settings take no port below 1024 or above 49151.
            good = readNumber<uint16_t>(value, 0, 49151, options.discoveryPort) &&
                   (options.discoveryPort == 0 || options.discoveryPort >= 1024);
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
        else if (name == "--usb") {
            good = UsbStorages::isStorageName(value);
            // Stored before good is looked at; a refused name goes away with the options below.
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
    // Checked after the loop because --data may stand anywhere. An empty value given to it counts
    // as missing too.
    if (options.dataFolder.empty()) {
        error = std::string("--data is required\n") + kUsage;
        return std::nullopt;
    }
    return options;
}

} // namespace tessarine
