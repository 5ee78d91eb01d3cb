// Printing Json. The text is the wire format of patches, so every byte of it is fixed:
// member order, separators, indentation, string escapes and the digits of every number.
#include "glimvane/core/json.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <ostream>

#include "json_number.h"
#include "json_text_writer.h"
#include "json_walk_stack.h"

namespace tessarine {

namespace {

// How each byte appears inside a quoted string: 0 unchanged, 'u' as \u00XX, else the letter
// after a backslash. Slash, 0x7F and well-formed UTF-8 stay as they are.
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

constexpr char kSpaces[] = "                                                                "
                           "                                                                ";
constexpr std::size_t kSpaceCount = sizeof kSpaces - 1;

// Output text. Short texts (a patch line) are gathered in a local block and copied into the
// target string once, at their exact size; longer ones continue in the target string, whose
// whole capacity is kept in use. Writers ask for room first and then store bytes through a
// plain pointer, so short chunks cost no capacity check each.
class OutputBuffer {
public:
    explicit OutputBuffer(std::string& target)
        : target_(target), begin_(local_), end_(local_), limit_(local_ + sizeof local_) {}
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // At least count writable bytes at the returned position.
    char* room(std::size_t count) {
        if (static_cast<std::size_t>(limit_ - end_) < count)
            grow(count);
        return end_;
    }
    void commit(char* stop) { end_ = stop; }

    void put(char byte) {
        *room(1) = byte;
        ++end_;
    }
    void put(const char* bytes, std::size_t count) {
        std::memcpy(room(count), bytes, count);
        end_ += count;
    }

    const char* data() const { return begin_; }
    std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }
    void reserve(std::size_t total) {
        if (total > size())
            room(total - size());
    }
    void clear() { end_ = begin_; }

    // Leaves exactly the written text in the target string.
    void finish() {
        if (begin_ == local_)
            target_.assign(local_, size());
        else
            target_.resize(size());
    }

private:
    void grow(std::size_t count) {
        std::size_t used = size();
        if (begin_ == local_) {
            target_.resize(std::max(4 * sizeof local_, used + count));
            std::memcpy(target_.data(), local_, used);
        } else {
            target_.resize(std::max(target_.size() * 2, used + count));
        }
        target_.resize(target_.capacity());
        begin_ = target_.data();
        end_ = begin_ + used;
        limit_ = begin_ + target_.size();
    }

    std::string& target_;
    char local_[2048];
    char* begin_;
    char* end_;
    char* limit_;
};

// Prints into the buffer; when a stream is given, the buffer is emptied into it each time it
// has grown past a chunk, so large documents do not sit in memory whole. Containers being
// printed wait on a stack of their own rather than on the call stack, so that a document of
// any depth prints.
class JsonPrinter {
public:
    JsonPrinter(OutputBuffer& out, bool pretty, std::ostream* stream)
        : out_(out), stream_(stream), pretty_(pretty) {}

    void print(const Json& value) {
        printValue(value);
        while (!open_.empty()) {
            Open& top = open_.back();
            if (top.next == top.size) {
                close(top);
                open_.pop_back();
                continue;
            }
            uint32_t index = top.next++;
            putSeparator(index == 0);
            if (top.object) {
                const JsonMember& member = top.members[index];
                putQuoted(member.first);
                if (pretty_)
                    out_.put(": ", 2);
                else
                    out_.put(':');
                printValue(member.second);
            } else {
                printValue(top.elements[index]);
            }
        }
        // Pretty text ends in exactly one line feed; compact text has none.
        if (pretty_)
            out_.put('\n');
        flushIfFull();
    }

    // Bytes as they are, and a string quoted and escaped as a value's would be.
    void putRaw(std::string_view bytes) { out_.put(bytes.data(), bytes.size()); }
    void putString(const std::string& text) { putQuoted(text); }

    void flush() {
        if (stream_ && out_.size() != 0)
            stream_->write(out_.data(), static_cast<std::streamsize>(out_.size()));
        out_.clear();
    }

private:
    static constexpr std::size_t kChunk = 64 * 1024;

    // An array or object whose opening bracket is out and whose entries from next on are not.
    struct Open {
        const Json* elements;
        const JsonMember* members;
        uint32_t size;
        uint32_t next;
        bool object;
    };

    void flushIfFull() {
        if (stream_ && out_.size() >= kChunk)
            flush();
    }

    // A scalar whole; an array or object only its opening bracket.
    void printValue(const Json& value) {
        switch (value.type()) {
        case JSON_NULL: out_.put("null", 4); break;
        case JSON_BOOL:
            if (value.asBool())
                out_.put("true", 4);
            else
                out_.put("false", 5);
            break;
        case JSON_NUMBER:
            out_.commit(writeJsonNumber(out_.room(kJsonNumberMaxChars), value.asNumber()));
            break;
        case JSON_STRING: putQuoted(value.asString()); break;
        case JSON_ARRAY: {
            const JsonArray& elements = value.asArray();
            out_.put('[');
            open_.push_back({elements.data(), nullptr, static_cast<uint32_t>(elements.size()), 0,
                             false});
            break;
        }
        case JSON_OBJECT: {
            const JsonObject& members = value.asObject();
            out_.put('{');
            open_.push_back({nullptr, members.begin(), static_cast<uint32_t>(members.size()), 0,
                             true});
            break;
        }
        default: break;
        }
    }

    // Compact entries are separated by "," alone. Pretty ones, in containers empty or not:
    // a line feed after the opening bracket, then each entry on its own line indented two
    // spaces deeper, then a line feed and the outer indentation before the closing bracket.
    void putSeparator(bool first) {
        if (pretty_)
            putLineBreak(first ? "\n" : ",\n", open_.size());
        else if (!first)
            out_.put(',');
    }

    void close(const Open& container) {
        if (pretty_) {
            if (container.size == 0)
                out_.put('\n');
            putLineBreak("\n", open_.size() - 1);
        }
        out_.put(container.object ? '}' : ']');
        flushIfFull();
    }

    // The separator ("\n" or ",\n") followed by the indentation of depth levels.
    void putLineBreak(const char* separator, std::size_t depth) {
        std::size_t separatorSize = separator[0] == ',' ? 2 : 1;
        std::size_t indent = depth * 2;
        char* at = out_.room(separatorSize + indent);
        std::memcpy(at, separator, separatorSize);
        at += separatorSize;
        while (indent > kSpaceCount) {
            std::memcpy(at, kSpaces, kSpaceCount);
            at += kSpaceCount;
            indent -= kSpaceCount;
        }
        std::memcpy(at, kSpaces, indent);
        out_.commit(at + indent);
    }

    // Escapes as Boost.JSON's serializer does; everything else is copied, eight bytes at a
    // time while none of them needs an escape or starts a multi-byte sequence. Bytes that are
    // not well-formed UTF-8 would make text that no parser accepts: each longest start of a
    // well-formed sequence among them (at least one byte) is replaced by U+FFFD, as Unicode
    // recommends. A replacement (3 bytes) is never longer than an escape (6 bytes).
    void putQuoted(const std::string& text) {
        static constexpr char kHex[] = "0123456789abcdef";
        char* at = out_.room(text.size() * 6 + 2);
        *at++ = '"';
        const auto* byte = reinterpret_cast<const unsigned char*>(text.data());
        const auto* end = byte + text.size();
        while (byte != end) {
            if (end - byte >= 8) {
                uint64_t word;
                std::memcpy(&word, byte, 8);
                if (!needsEscape(word)) {
                    std::memcpy(at, &word, 8);
                    at += 8;
                    byte += 8;
                    continue;
                }
            }
            if (*byte >= 0x80) {
                bool wellFormed = false;
                std::size_t length = scanUtf8(byte, end, wellFormed);
                if (wellFormed) {
                    std::memcpy(at, byte, length);
                    at += length;
                } else {
                    std::memcpy(at, "\xEF\xBF\xBD", 3);
                    at += 3;
                }
                byte += length;
                continue;
            }
            char escape = kEscapes[*byte];
            if (escape == 0) {
                *at++ = static_cast<char>(*byte);
            } else if (escape == 'u') {
                std::memcpy(at, "\\u00", 4);
                at[4] = kHex[*byte >> 4];
                at[5] = kHex[*byte & 0xF];
                at += 6;
            } else {
                at[0] = '\\';
                at[1] = escape;
                at += 2;
            }
            ++byte;
        }
        *at++ = '"';
        out_.commit(at);
    }

    // The bytes of the sequence that starts at a byte from 0x80: all of it when well formed
    // (the ranges of RFC 3629: no overlong forms, surrogates or values above U+10FFFF),
    // otherwise its longest well-formed start, at least the one byte.
    static std::size_t scanUtf8(const unsigned char* at, const unsigned char* end,
                                bool& wellFormed) {
        unsigned char lead = *at;
        std::size_t following;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            following = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            following = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            wellFormed = false;
            return 1;
        }
        std::size_t length = 1;
        while (length <= following && at + length != end && at[length] >= low &&
               at[length] <= high) {
            ++length;
            low = 0x80;
            high = 0xBF;
        }
        wellFormed = length == following + 1;
        return length;
    }

    // Whether any of eight bytes is below 0x20, a quotation mark, a backslash or from 0x80.
    // The tests may flag a byte next to a real hit, never a word without one.
    static bool needsEscape(uint64_t word) {
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        constexpr uint64_t kHighs = 0x8080808080808080ull;
        uint64_t control = (word - kOnes * 0x20) & ~word;
        uint64_t quote = word ^ (kOnes * '"');
        uint64_t backslash = word ^ (kOnes * '\\');
        quote = (quote - kOnes) & ~quote;
        backslash = (backslash - kOnes) & ~backslash;
        return ((control | quote | backslash | word) & kHighs) != 0;
    }

    OutputBuffer& out_;
    std::ostream* stream_;
    JsonWalkStack<Open> open_;
    bool pretty_;
};

} // namespace

std::string Json::toString(bool pretty) const {
    std::string text;
    OutputBuffer buffer(text);
    JsonPrinter(buffer, pretty, nullptr).print(*this);
    buffer.finish();
    return text;
}

struct JsonTextWriter::State {
    explicit State(std::string& target) : buffer(target), printer(buffer, false, nullptr) {}
    OutputBuffer buffer;
    JsonPrinter printer;
};

JsonTextWriter::JsonTextWriter(std::string& target) : state_(std::make_unique<State>(target)) {}
JsonTextWriter::~JsonTextWriter() = default;

void JsonTextWriter::raw(std::string_view bytes) { state_->printer.putRaw(bytes); }
void JsonTextWriter::string(const std::string& text) { state_->printer.putString(text); }
void JsonTextWriter::value(const Json& value) { state_->printer.print(value); }
std::size_t JsonTextWriter::size() const { return state_->buffer.size(); }
void JsonTextWriter::reserve(std::size_t total) { state_->buffer.reserve(total); }
void JsonTextWriter::finish() { state_->buffer.finish(); }

void encodeToString(std::ostream& stream, const Json& value, bool pretty) {
    std::string chunk;
    OutputBuffer buffer(chunk);
    JsonPrinter printer(buffer, pretty, &stream);
    printer.print(value);
    printer.flush();
}

bool Json::writeFile(const std::string& path, bool pretty) const {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    try {
        encodeToString(file, *this, pretty);
    } catch (const std::exception&) {
        return false;
    }
    file.close();
    return !file.fail();
}

} // namespace tessarine
