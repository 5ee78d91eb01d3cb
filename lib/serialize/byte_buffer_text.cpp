/*
 * Converts text between encodings with iconv while it enters or leaves the buffer. The adding
 * functions lead to one routine that sizes the output, runs doIconv and appends the bytes
 * produced. Reading UCS-2 goes the other way: the units are taken from the buffer, and deunicoder
 * turns them into UTF-8. The string forms convert the terminator along with the text, so the
 * stored result is terminated in the target encoding.
 */
#include "glimvane/serialize/byte_buffer.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tessarine {

namespace {

struct EncodingInfo {
    const char* name;
    // Bytes of one input unit.
    size_t unitBytes;
    // Output bytes reserved for each input unit when converting to this encoding.
    size_t outputBytes;
};

// The rows are indexed by the numeric value of Encoding, so their order must follow that enum.
constexpr EncodingInfo Encodings[] = {
    {"UTF-8", 1, 4},
    {"UTF-16LE", 2, 4},
    {"UCS-2LE", 2, 2},
    {"UCS-4LE", 4, 4},
};

// Indexed by the numeric value of EncodingErrorHandling and appended to the target name, where
// iconv expects such options.
constexpr const char* HandlingSuffixes[] = {"", "//TRANSLIT", "//IGNORE"};

// The unsigned cast turns negative values into large ones, so one comparison covers both ends of
// the table.
bool isEncoding(Encoding encoding) {
    return static_cast<uint32_t>(encoding) < std::size(Encodings);
}

} // namespace

// Returns the number of bytes written, -1 if the conversion fails and 0 if iconv does not offer
// the pair of encodings. An output that is too small also counts as a failure. The descriptor is
// closed on each path that opened it.
long ByteBuffer::doIconv(const char* toCode, const char* fromCode, char* input,
                         size_t inputLength, char* output, size_t outputLength) {
    iconv_t conversion = iconv_open(toCode, fromCode);
    if (conversion == reinterpret_cast<iconv_t>(-1)) {
        std::puts("iconv error!");
        return 0;
    }
    char* in = input;
    char* out = output;
    size_t inLeft = inputLength;
    size_t outLeft = outputLength;
    const bool failed = iconv(conversion, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1);
    // With "//IGNORE" glibc converts everything it can and still reports the skipped
    // characters as an error once the input is used up: that is the asked-for result.
    const bool skippedOnly = failed && errno == EILSEQ && inLeft == 0 &&
                             std::strstr(toCode, "//IGNORE") != nullptr;
    if (failed && !skippedOnly) {
        std::fprintf(stderr, "Iconv error: %s\n", std::strerror(errno));
        iconv_close(conversion);
        return -1;
    }
    iconv_close(conversion);
    return static_cast<long>(outputLength - outLeft);
}

// The text must end with a zero unit, as the length is found by counting up to it. That unit is
// converted too, so the result includes its terminator.
long ByteBuffer::deunicoder(unsigned short* text, unsigned char* output, size_t outputLength) {
    size_t units = 0;
    while (text[units] != 0)
        ++units;
    return doIconv("UTF-8", "UCS-2LE", reinterpret_cast<char*>(text), (units + 1) * 2,
                   reinterpret_cast<char*>(output), outputLength);
}

size_t ByteBuffer::addEncodedText(const char* text, size_t length, Encoding from, Encoding to,
                                  EncodingErrorHandling handling) {
    if (!isEncoding(from) || !isEncoding(to))
        throw ByteBufferException("Bad character set");
    const EncodingInfo& source = Encodings[static_cast<size_t>(from)];
    const EncodingInfo& target = Encodings[static_cast<size_t>(to)];
    // Reserves room for the worst case, plus one unit for the remainder of the division. Four
    // bytes of UTF-8 going to UCS-2 get 2 * (4 + 1) = 10 bytes.
    std::vector<char> output(target.outputBytes * (length / source.unitBytes + 1), 0);
    if (static_cast<uint32_t>(handling) >= std::size(HandlingSuffixes))
        throw ByteBufferException("Bad error handling");

    // The longest combination, "UTF-16LE//TRANSLIT", has 18 characters and fits with its
    // terminator.
    char targetCode[32];
    char sourceCode[32];
    std::snprintf(targetCode, sizeof targetCode, "%s%s", target.name,
                  HandlingSuffixes[static_cast<size_t>(handling)]);
    std::snprintf(sourceCode, sizeof sourceCode, "%s", source.name);
    // iconv takes a pointer to non-const input, so it works on a copy.
    std::vector<char> input(text, text + length);
    const long produced =
        doIconv(targetCode, sourceCode, input.data(), length, output.data(), output.size());
    // A failed conversion appends nothing, not even the part that was already converted.
    if (produced == -1)
        return 0;
    add(output.data(), static_cast<size_t>(produced));
    return static_cast<size_t>(produced);
}

size_t ByteBuffer::addEncodedText(const std::string& text, Encoding from, Encoding to,
                                  EncodingErrorHandling handling) {
    return addEncodedText(text.c_str(), text.size() + 1, from, to, handling);
}

size_t ByteBuffer::addEncodedText(const std::wstring& text, Encoding from, Encoding to,
                                  EncodingErrorHandling handling) {
    // The byte count below multiplies by 4, which holds only for wide characters of that size.
    static_assert(sizeof(wchar_t) == 4, "wide texts are taken as UCS-4");
    return addEncodedText(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 4,
                          from, to, handling);
}

void ByteBuffer::addUnicode16(const std::string& text) {
    addEncodedText(text, Encoding::utf8, Encoding::ucs2le, EncodingErrorHandling::strict);
}

void ByteBuffer::addUnicode16(const std::wstring& text) {
    addEncodedText(text, Encoding::ucs4le, Encoding::ucs2le, EncodingErrorHandling::strict);
}

std::string ByteBuffer::readUcs2String() {
    std::vector<uint16_t> units = readUnits16();
    // readUnits16 drops the terminator, but deunicoder needs it to find the end.
    units.push_back(0);
    // A UCS-2 unit takes at most 3 bytes of UTF-8.
    std::vector<unsigned char> output(units.size() * 3, 0);
    const long produced = deunicoder(units.data(), output.data(), output.size());
    // Empty text still produces 1 byte, its terminator, so 0 or less means that the conversion
    // failed. The units have been read from the buffer by then.
    if (produced <= 0)
        return {};
    // Without the converted terminator.
    return std::string(reinterpret_cast<const char*>(output.data()),
                       static_cast<size_t>(produced) - 1);
}

} // namespace tessarine
