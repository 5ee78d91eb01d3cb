// Reading JSON text into Json. Boost.JSON's parser (default options: depth 32, no comments,
// no trailing commas, valid UTF-8 only) drives a handler that builds Json directly, so no
// intermediate Boost document is made.
#include "glimvane/core/json.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <boost/json/basic_parser_impl.hpp>

#include "glimvane/util/log.h"
#include "json_builder.h"
#include "json_tree.h"

namespace tessarine {

namespace {

using JsonParser = boost::json::basic_parser<JsonBuilder>;

} // namespace

namespace {

// Parses with the thread's parser, handed in: the compiler computes the address of a
// thread_local of a shared library afresh (a call) at nearly every use within one function.
[[gnu::noipa]] bool parseWith(JsonParser& parser, std::string_view text, Json& out) {
    // The builder was emptied at the end of the last parse.
    parser.reset();
    error_code error;
    std::size_t used = parser.write_some(false, text.data(), text.size(), error);
    bool complete = !error && used == text.size() && parser.done();
    if (complete)
        out.swap(parser.handler().result());
    // The old content of out, or a half-built document, is released here and not kept.
    parser.handler().clear();
    return complete;
}

} // namespace

bool Json::parseString(std::string_view text, Json& out) {
    // One parser per thread, reused: short texts such as patch lines then parse without
    // allocating the parser's and the builder's stacks anew each time.
    thread_local JsonParser parser(boost::json::parse_options{});
    return parseWith(parser, text, out);
}

bool Json::parseFile(const std::string& path, Json& out) {
    // Log entries of the JSON code name their source file "json", without extension.
    static constexpr LogLoc location{"json", __LINE__, "parseFile"};
    JsonParser parser(boost::json::parse_options{});
    error_code error;
    // A file that cannot be opened reads as empty input, which the finishing step refuses.
    std::ifstream file(path, std::ios::binary);
    char chunk[4096];
    while (!error && file) {
        file.read(chunk, sizeof chunk);
        auto got = static_cast<std::size_t>(file.gcount());
        if (got == 0)
            break;
        std::size_t used = parser.write_some(true, chunk, got, error);
        if (!error && used < got)
            error = boost::json::error::extra_data;
    }
    if (!error)
        parser.write_some(false, nullptr, 0, error);
    if (error) {
        Log::writeFormatted(LogLevel::WARNING, location, {}, "Error parsing file '{}': {}", path,
                            error.message());
        return false;
    }
    if (!parser.done()) {
        Log::writeFormatted(LogLevel::WARNING, location, {}, "Incomplete json file");
        return false;
    }
    out.swap(parser.handler().result());
    return true;
}

} // namespace tessarine
