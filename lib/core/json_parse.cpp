// Reading JSON text into Json. Boost.JSON's parser (default options: depth 32, no comments,
// no trailing commas, valid UTF-8 only) drives a handler that builds Json directly, so no
// intermediate Boost document is made.
#include "glimvane/core/json.h"

#include <charconv>
#include <fstream>

#include <boost/json/basic_parser_impl.hpp>

#include "glimvane/util/log.h"

namespace tessarine {

namespace {

using boost::json::error_code;
using boost::json::string_view;

// Parsing events arrive depth first; finished values wait on one flat stack until their
// array or object closes, keys likewise.
class JsonBuilder {
public:
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);

    // Empties the stacks for the next document; they keep their capacity unless a large
    // document left them big.
    void clear() {
        constexpr std::size_t kKeep = 4096;
        if (values_.capacity() > kKeep)
            std::vector<Json>().swap(values_);
        if (keys_.capacity() > kKeep)
            std::vector<std::string>().swap(keys_);
        if (text_.capacity() > kKeep)
            std::string().swap(text_);
        values_.clear();
        keys_.clear();
        text_.clear();
        number_.clear();
    }

    // The single finished document; only valid after a complete parse.
    Json& result() { return values_.front(); }

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_array_begin(error_code&) { return true; }
    bool on_object_begin(error_code&) { return true; }

    bool on_array_end(std::size_t count, error_code&) {
        JsonArray elements;
        elements.reserve(count);
        auto first = values_.end() - static_cast<std::ptrdiff_t>(count);
        for (auto it = first; it != values_.end(); ++it)
            elements.emplace_back(std::move(*it));
        values_.erase(first, values_.end());
        values_.emplace_back(std::move(elements));
        return true;
    }

    bool on_object_end(std::size_t count, error_code&) {
        JsonObject members;
        auto firstValue = values_.end() - static_cast<std::ptrdiff_t>(count);
        auto firstKey = keys_.end() - static_cast<std::ptrdiff_t>(count);
        auto key = firstKey;
        for (auto value = firstValue; value != values_.end(); ++value, ++key) {
            // Keys written in order insert at the end in constant time; a repeated key keeps
            // its last value.
            members.insert_or_assign(members.end(), std::move(*key), std::move(*value));
        }
        values_.erase(firstValue, values_.end());
        keys_.erase(firstKey, keys_.end());
        values_.emplace_back(std::move(members));
        return true;
    }

    bool on_string_part(string_view piece, std::size_t, error_code&) {
        text_.append(piece.data(), piece.size());
        return true;
    }
    bool on_string(string_view piece, std::size_t, error_code&) {
        values_.emplace_back(takeText(piece));
        return true;
    }
    bool on_key_part(string_view piece, std::size_t, error_code&) {
        text_.append(piece.data(), piece.size());
        return true;
    }
    bool on_key(string_view piece, std::size_t, error_code&) {
        keys_.push_back(takeText(piece));
        return true;
    }

    bool on_number_part(string_view piece, error_code&) {
        number_.append(piece.data(), piece.size());
        return true;
    }
    bool on_int64(int64_t value, string_view, error_code&) {
        number_.clear();
        values_.emplace_back(static_cast<double>(value));
        return true;
    }
    bool on_uint64(uint64_t value, string_view, error_code&) {
        number_.clear();
        values_.emplace_back(static_cast<double>(value));
        return true;
    }
    bool on_double(double approximate, string_view piece, error_code&) {
        values_.emplace_back(exactDouble(approximate, piece));
        return true;
    }

    bool on_bool(bool value, error_code&) {
        values_.emplace_back(value);
        return true;
    }
    bool on_null(error_code&) {
        values_.emplace_back();
        return true;
    }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

private:
    std::string takeText(string_view last) {
        if (text_.empty())
            return std::string(last.data(), last.size());
        text_.append(last.data(), last.size());
        std::string whole = std::move(text_);
        text_.clear();
        return whole;
    }

    // Boost.JSON 1.81 rounds some decimal texts to a neighbouring double, which would break
    // the promise that a printed number reads back unchanged; the number's own text is read
    // again exactly. Out of range texts keep the parser's infinity or zero.
    double exactDouble(double approximate, string_view last) {
        const char* begin = last.data();
        const char* end = begin + last.size();
        if (!number_.empty()) {
            number_.append(begin, end);
            begin = number_.data();
            end = begin + number_.size();
        }
        double exact = approximate;
        auto [stop, error] = std::from_chars(begin, end, exact);
        if (error != std::errc() || stop != end)
            exact = approximate;
        number_.clear();
        return exact;
    }

    std::vector<Json> values_;
    std::vector<std::string> keys_;
    std::string text_;
    std::string number_;
};

using JsonParser = boost::json::basic_parser<JsonBuilder>;

} // namespace

bool Json::parseString(std::string_view text, Json& out) {
    // One parser per thread, reused: short texts such as patch lines then parse without
    // allocating the parser's and the builder's stacks anew each time.
    thread_local JsonParser parser(boost::json::parse_options{});
    parser.reset();
    parser.handler().clear();
    error_code error;
    std::size_t used = parser.write_some(false, text.data(), text.size(), error);
    bool complete = !error && used == text.size() && parser.done();
    if (complete)
        out.swap(parser.handler().result());
    // The old content of out, or a half-built document, is released here and not kept.
    parser.handler().clear();
    return complete;
}

bool Json::parseFile(const std::string& path, Json& out) {
    // Log entries of the JSON code name their source file "json", without extension.
    static constexpr LogLoc location{"json", __LINE__, "parseFile"};
    JsonParser parser(boost::json::parse_options{});
    error_code error;
    // A file that cannot be opened reads as empty input, which the finishing step refuses.
    std::ifstream file(path, std::ios::binary);
    char piece[4096];
    while (!error && file) {
        file.read(piece, sizeof piece);
        auto got = static_cast<std::size_t>(file.gcount());
        if (got == 0)
            break;
        std::size_t used = parser.write_some(true, piece, got, error);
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
