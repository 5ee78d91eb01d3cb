#pragma once
// A growable binary buffer with a read cursor: values are appended in a fixed little-endian
// form and read back in the same order. It also carries Variant values in a binary form that
// peers and files share, and converts text between Unicode encodings.
#include "glimvane/util/export.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarine {

class Uuid;
class Variant;

// Reading past the end, a hostile or malformed stream, or a value without a binary form.
class GLIM_EXPORT ByteBufferException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The names are the iconv names used.
enum class Encoding : int32_t { utf8 = 0, utf16le = 1, ucs2le = 2, ucs4le = 3 };

enum class EncodingErrorHandling : int32_t {
    // A character that cannot be converted fails the conversion.
    strict = 0,
    transliterate = 1,
    // Characters that cannot be converted are left out and the conversion succeeds with the
    // rest (iconv still reports them as an error once the input is used up; that is not taken
    // as a failure).
    ignore = 2,
};

class GLIM_EXPORT ByteBuffer {
public:
    ByteBuffer();
    // A copy of the bytes.
    ByteBuffer(const void* data, size_t length);

    void clear();
    void reset_reader() { readIndex_ = 0; }
    size_t reader_idx() const { return readIndex_; }
    // Bytes left to read.
    size_t readSpace() const { return data_.size() - readIndex_; }
    // Copies up to length bytes from position on; 0 at or beyond the end. Ignores the cursor.
    size_t get(void* destination, size_t length, size_t position) const;

    // Appending never moves the read cursor.
    void add(unsigned char value);
    void add(signed char value);
    void add(unsigned short value);
    void add(short value);
    void add(unsigned int value);
    void add(int value);
    void add(float value);
    void add(unsigned long long value);
    void add(long long value);
    // int64_t and uint64_t: 8 bytes as well.
    void add(unsigned long value);
    void add(long value);
    void add(double value);
    // The bytes and one 0 byte.
    void add(const std::string& text);
    void add(const Uuid& id);
    void add(const void* data, size_t length);
    // All of other's bytes, whatever its cursor.
    void add(const ByteBuffer& other);
    // A tag byte and the value's body. Raises ByteBufferException, appending nothing, for a
    // value the form cannot carry: vectors, maps and pointers of values, texts holding a 0
    // byte, and arrays beyond 2^32 - 1 elements.
    void add(const Variant& value);

    // Converts the bytes and appends the result; the number of bytes appended (0 when the
    // conversion failed). Raises ByteBufferException for a bad encoding or error handling.
    size_t addEncodedText(const char* text, size_t length, Encoding from, Encoding to,
                          EncodingErrorHandling handling);
    // Over the text and its terminator.
    size_t addEncodedText(const std::string& text, Encoding from, Encoding to,
                          EncodingErrorHandling handling);
    size_t addEncodedText(const std::wstring& text, Encoding from, Encoding to,
                          EncodingErrorHandling handling);
    // UTF-8 (or UCS-4 wide) text with its terminator as UCS-2LE, strict.
    void addUnicode16(const std::string& text);
    void addUnicode16(const std::wstring& text);

    // One iconv conversion: the bytes produced, -1 when the conversion failed (reported on
    // standard error), 0 when it could not be set up (reported on standard output). With
    // "//IGNORE" in toCode, characters left out are no failure: the bytes produced.
    static long doIconv(const char* toCode, const char* fromCode, char* input, size_t inputLength,
                        char* output, size_t outputLength);
    // A 0-terminated UCS-2LE text, terminator included, as UTF-8; as doIconv.
    static long deunicoder(unsigned short* text, unsigned char* output, size_t outputLength);

    // Each reads at the cursor and moves it past the value. A value of fixed size, readBytes and
    // readString raise ByteBufferException "End of data" when the value is not all there,
    // leaving the cursor where it was. The 16-bit text readers and readVariant read piece by
    // piece: what they read before the piece that failed stays consumed (see each).
    uint8_t readUByte();
    int8_t readByte();
    uint16_t readUWord();
    int16_t readWord();
    uint32_t readUInt32();
    int32_t readInt32();
    uint64_t readUInt64();
    int64_t readInt64();
    float readFloat();
    double readDouble();
    Uuid readUuid();
    void readBytes(size_t length, unsigned char* destination);
    // Up to the next 0 byte, which is consumed; without one "End of data", the cursor unmoved.
    std::string readString();
    // The three 16-bit text readers take unit after unit up to the next 0 unit. Data that ends
    // before it raises "End of data" with the units read so far consumed; the cursor stays
    // behind the last whole unit.
    // Each unit widened unchanged.
    std::wstring readUcs2WString();
    // Decoded to code points. A bad surrogate raises ByteBufferException "Bad UTF-16
    // surrogate", the units up to it consumed.
    std::wstring readUtf16WString();
    // As UTF-8; empty (the units consumed all the same) when they are no valid UCS-2.
    std::string readUcs2String();
    // Replaces target with the next value of the Variant form; an unknown tag leaves it as it
    // was, and so does a failing read, which leaves what it read consumed: the tag, an array's
    // count, the texts of a text array before the one that ran out. Counts are checked against
    // the bytes left before anything is made of them.
    void readVariant(Variant& target);

private:
    template <typename T>
    void addLittleEndian(T value);
    template <typename T>
    T readLittleEndian();
    // Throws "End of data" unless length bytes are left.
    void require(size_t length) const;
    // Units of a 0-terminated 16-bit text at the cursor; the terminator is consumed.
    std::vector<uint16_t> readUnits16();
    void addVariantBody(const Variant& value);

    std::vector<uint8_t> data_;
    size_t readIndex_ = 0;
};

} // namespace tessarine
