// Printing Json. The text is the wire format of patches, so every byte of it is fixed:
// member order, separators, indentation, string escapes and the digits of every number.
#include "glimvane/core/json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <ostream>

namespace tessarine {

namespace {

// How each byte appears inside a quoted string: 0 unchanged, 'u' as \u00XX, else the letter
// after a backslash. Slash, 0x7F and bytes from 0x80 stay as they are.
constexpr auto kEscapes = [] {
    std::array<char, 256> table{};
    for (int byte = 0; byte < 0x20; ++byte)
        table[byte] = 'u';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}();

void appendQuoted(std::string& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    const char* run = text.data();
    const char* end = run + text.size();
    for (const char* at = run; at != end; ++at) {
        char escape = kEscapes[static_cast<unsigned char>(*at)];
        if (escape == 0)
            continue;
        out.append(run, at);
        run = at + 1;
        if (escape == 'u') {
            const char sequence[6] = {'\\', 'u', '0', '0',
                                      kHex[static_cast<unsigned char>(*at) >> 4],
                                      kHex[static_cast<unsigned char>(*at) & 0xF]};
            out.append(sequence, sizeof sequence);
        } else {
            const char sequence[2] = {'\\', escape};
            out.append(sequence, sizeof sequence);
        }
    }
    out.append(run, end);
    out.push_back('"');
}

bool readsBackAs(const char* begin, const char* end, double value) {
    double back = 0;
    auto [stop, error] = std::from_chars(begin, end, back);
    return error == std::errc() && stop == end && back == value;
}

// Shortest scientific digits that read back as the value, with the exponent written without
// '+' and without leading zeros ("1e-20", "1.5e-7").
char* writeExponentForm(char* begin, char* end, double value) {
    char* stop = std::to_chars(begin, end, value, std::chars_format::scientific).ptr;
    char* mark = static_cast<char*>(std::memchr(begin, 'e', static_cast<std::size_t>(stop - begin)));
    if (!mark)
        return stop;
    char* digits = mark + 1;
    char* write = digits;
    if (*digits == '-')
        write = ++digits;
    else if (*digits == '+')
        ++digits;
    while (digits + 1 < stop && *digits == '0')
        ++digits;
    while (digits < stop)
        *write++ = *digits++;
    return write;
}

// Fixed-point text with as many decimals as the value seems to need: the value is scaled by
// ten until it has no fraction, at most 17 times, and trailing zeros are cut. When that text
// would read back as another double (1e-20 would print "0") the exponent form is used.
void appendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out.append("null", 4);
        return;
    }
    // Largest fixed text: 309 integer digits, a sign, a point and 17 decimals.
    char buffer[352];
    char* const end = buffer + sizeof buffer;
    double whole;
    if (std::modf(value, &whole) == 0.0) {
        char* stop;
        if (value == 0.0) {
            stop = buffer;
            if (std::signbit(value))
                *stop++ = '-';
            *stop++ = '0';
        } else if (std::fabs(value) < 9.0e18) {
            stop = std::to_chars(buffer, end, static_cast<int64_t>(value)).ptr;
        } else {
            stop = std::to_chars(buffer, end, value, std::chars_format::fixed, 0).ptr;
        }
        out.append(buffer, stop);
        return;
    }
    int decimals = 0;
    double scaled = value;
    do {
        scaled *= 10.0;
        ++decimals;
    } while (decimals < 17 && std::modf(std::fabs(scaled), &whole) != 0.0);

    char* stop = std::to_chars(buffer, end, value, std::chars_format::fixed, decimals).ptr;
    while (stop[-1] == '0')
        --stop;
    if (stop[-1] == '.')
        --stop;
    // Seventeen decimals of a value of at least 0.1 are seventeen significant digits, which
    // always identify the double; shorter or smaller texts are checked.
    if (decimals < 17 || std::fabs(value) < 0.1) {
        if (!readsBackAs(buffer, stop, value))
            stop = writeExponentForm(buffer, end, value);
    }
    out.append(buffer, stop);
}

// Prints into a string; when a stream is given, the string is emptied into it every time it
// has grown past a chunk, so large documents do not sit in memory twice.
class JsonPrinter {
public:
    JsonPrinter(std::string& out, bool pretty, std::ostream* stream)
        : out_(out), stream_(stream), pretty_(pretty) {}

    void print(const Json& value) {
        switch (value.type()) {
        case JSON_NULL: out_.append("null", 4); break;
        case JSON_BOOL:
            if (value.asBool())
                out_.append("true", 4);
            else
                out_.append("false", 5);
            break;
        case JSON_NUMBER: appendNumber(out_, value.asNumber()); break;
        case JSON_STRING: appendQuoted(out_, value.asString()); break;
        case JSON_ARRAY: printArray(value.asArray()); break;
        case JSON_OBJECT: printObject(value.asObject()); break;
        default: break;
        }
        if (pretty_ && indent_.empty())
            out_.push_back('\n');
        if (stream_ && out_.size() >= kChunk)
            flush();
    }

    void flush() {
        stream_->write(out_.data(), static_cast<std::streamsize>(out_.size()));
        out_.clear();
    }

private:
    static constexpr std::size_t kChunk = 64 * 1024;

    void printArray(const Json::Array& elements) {
        out_.push_back('[');
        if (!pretty_) {
            bool first = true;
            for (const Json& element : elements) {
                if (!first)
                    out_.push_back(',');
                first = false;
                print(element);
            }
            out_.push_back(']');
            return;
        }
        open();
        bool first = true;
        for (const Json& element : elements) {
            if (!first)
                out_.append(",\n", 2);
            first = false;
            out_.append(indent_);
            print(element);
        }
        close();
        out_.push_back(']');
    }

    void printObject(const Json::Object& members) {
        out_.push_back('{');
        if (!pretty_) {
            bool first = true;
            for (const auto& [key, member] : members) {
                if (!first)
                    out_.push_back(',');
                first = false;
                appendQuoted(out_, key);
                out_.push_back(':');
                print(member);
            }
            out_.push_back('}');
            return;
        }
        open();
        bool first = true;
        for (const auto& [key, member] : members) {
            if (!first)
                out_.append(",\n", 2);
            first = false;
            out_.append(indent_);
            appendQuoted(out_, key);
            out_.append(": ", 2);
            print(member);
        }
        close();
        out_.push_back('}');
    }

    // Pretty containers, empty ones included: line feed after the opening bracket, line feed
    // and the outer indentation before the closing one.
    void open() {
        out_.push_back('\n');
        indent_.append("  ", 2);
    }
    void close() {
        out_.push_back('\n');
        indent_.resize(indent_.size() - 2);
        out_.append(indent_);
    }

    std::string& out_;
    std::ostream* stream_;
    std::string indent_;
    bool pretty_;
};

} // namespace

std::string Json::toString(bool pretty) const {
    std::string text;
    JsonPrinter(text, pretty, nullptr).print(*this);
    return text;
}

void encodeToString(std::ostream& stream, const Json& value, bool pretty) {
    std::string text;
    JsonPrinter printer(text, pretty, &stream);
    printer.print(value);
    printer.flush();
}

bool Json::writeFile(const std::string& path, bool pretty) const {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    encodeToString(file, *this, pretty);
    file.close();
    return !file.fail();
}

} // namespace tessarine
