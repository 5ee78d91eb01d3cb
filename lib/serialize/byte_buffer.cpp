/*
 * Holds a growing byte sequence that is written at its end and read from a separate index, so
 * writing never disturbs the reading place. Numbers are stored in their plain little-endian form
 * without type marks or padding, and the reader must therefore ask for the same types in the same
 * order. Reads check the remaining space first and throw ByteBufferException when the data runs
 * out.
 */
#include "glimvane/serialize/byte_buffer.h"

#include "glimvane/util/uuid.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace tessarine {

static_assert(std::endian::native == std::endian::little,
              "the binary form is little-endian and written as the machine holds it");

ByteBuffer::ByteBuffer() = default;

ByteBuffer::ByteBuffer(const void* data, size_t length) { add(data, length); }

void ByteBuffer::clear() {
    data_.clear();
    readIndex_ = 0;
}

// Copies from a given position without touching the read index. It shortens the copy at the end of
// the data instead of throwing: 8 bytes asked for at position 6 of 10 give 4.
size_t ByteBuffer::get(void* destination, size_t length, size_t position) const {
    if (position >= data_.size())
        return 0;
    const size_t count = std::min(length, data_.size() - position);
    std::memcpy(destination, data_.data() + position, count);
    return count;
}

template <typename T>
void ByteBuffer::addLittleEndian(T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    add(&value, sizeof value);
}

void ByteBuffer::add(unsigned char value) { addLittleEndian(value); }
void ByteBuffer::add(signed char value) { addLittleEndian(value); }
void ByteBuffer::add(unsigned short value) { addLittleEndian(value); }
void ByteBuffer::add(short value) { addLittleEndian(value); }
void ByteBuffer::add(unsigned int value) { addLittleEndian(value); }
void ByteBuffer::add(int value) { addLittleEndian(value); }
void ByteBuffer::add(float value) { addLittleEndian(value); }
void ByteBuffer::add(unsigned long long value) { addLittleEndian(value); }
void ByteBuffer::add(long long value) { addLittleEndian(value); }
// The size of long differs between platforms, so it is widened to 8 bytes to keep one binary form.
// It has to be read back with the 64-bit readers.
void ByteBuffer::add(unsigned long value) { addLittleEndian(static_cast<unsigned long long>(value)); }
void ByteBuffer::add(long value) { addLittleEndian(static_cast<long long>(value)); }
void ByteBuffer::add(double value) { addLittleEndian(value); }

// The terminator is stored too, as readString finds the end by it: "ab" takes 3 bytes. A zero
// inside the text would end the read early.
void ByteBuffer::add(const std::string& text) { add(text.c_str(), text.size() + 1); }

void ByteBuffer::add(const Uuid& id) { addLittleEndian(id.value()); }

void ByteBuffer::add(const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    data_.insert(data_.end(), bytes, bytes + length);
}

void ByteBuffer::add(const ByteBuffer& other) {
    // A copy first: other may be this buffer.
    const std::vector<uint8_t> bytes = other.data_;
    data_.insert(data_.end(), bytes.begin(), bytes.end());
}

// Asking for exactly the bytes that are left is allowed. The check comes before the index moves,
// so a failed fixed-size read leaves it where it was.
void ByteBuffer::require(size_t length) const {
    if (length > readSpace())
        throw ByteBufferException("End of data");
}

template <typename T>
T ByteBuffer::readLittleEndian() {
    require(sizeof(T));
    T value;
    // Copied bytewise because the read index need not be aligned for the type.
    std::memcpy(&value, data_.data() + readIndex_, sizeof value);
    readIndex_ += sizeof value;
    return value;
}

uint8_t ByteBuffer::readUByte() { return readLittleEndian<uint8_t>(); }
int8_t ByteBuffer::readByte() { return readLittleEndian<int8_t>(); }
uint16_t ByteBuffer::readUWord() { return readLittleEndian<uint16_t>(); }
int16_t ByteBuffer::readWord() { return readLittleEndian<int16_t>(); }
uint32_t ByteBuffer::readUInt32() { return readLittleEndian<uint32_t>(); }
int32_t ByteBuffer::readInt32() { return readLittleEndian<int32_t>(); }
uint64_t ByteBuffer::readUInt64() { return readLittleEndian<uint64_t>(); }
int64_t ByteBuffer::readInt64() { return readLittleEndian<int64_t>(); }
float ByteBuffer::readFloat() { return readLittleEndian<float>(); }
double ByteBuffer::readDouble() { return readLittleEndian<double>(); }

Uuid ByteBuffer::readUuid() { return Uuid(readUInt64()); }

void ByteBuffer::readBytes(size_t length, unsigned char* destination) {
    require(length);
    // With nothing to copy the destination is not touched, so it may be null.
    if (length == 0)
        return;
    std::memcpy(destination, data_.data() + readIndex_, length);
    readIndex_ += length;
}

std::string ByteBuffer::readString() {
    const auto begin = data_.begin() + static_cast<std::ptrdiff_t>(readIndex_);
    const auto end = std::find(begin, data_.end(), uint8_t{0});
    if (end == data_.end())
        throw ByteBufferException("End of data");
    std::string text(begin, end);
    // Steps over the terminator as well, so the next read starts behind the text.
    readIndex_ += text.size() + 1;
    return text;
}

// The terminating zero unit is consumed but not returned. Text without one reads on until
// readUWord throws.
std::vector<uint16_t> ByteBuffer::readUnits16() {
    std::vector<uint16_t> units;
    for (uint16_t unit = readUWord(); unit != 0; unit = readUWord())
        units.push_back(unit);
    return units;
}

// Each unit becomes one wide character; surrogates are not combined here, as they are in
// readUtf16WString.
std::wstring ByteBuffer::readUcs2WString() {
    const std::vector<uint16_t> units = readUnits16();
    return std::wstring(units.begin(), units.end());
}

std::wstring ByteBuffer::readUtf16WString() {
    std::wstring text;
    for (uint16_t unit = readUWord(); unit != 0; unit = readUWord()) {
        if (unit < 0xD800 || unit > 0xDFFF) {
            text.push_back(static_cast<wchar_t>(unit));
            continue;
        }
        // A low surrogate cannot come first. A terminator right after a high surrogate also fails,
        // in the check below.
        if (unit > 0xDBFF)
            throw ByteBufferException("Bad UTF-16 surrogate");
        const uint16_t low = readUWord();
        if (low < 0xDC00 || low > 0xDFFF)
            throw ByteBufferException("Bad UTF-16 surrogate");
        // Each half carries 10 bits of the value above 0x10000: 0xD83D and 0xDE00 give 0xF400 +
        // 0x200 + 0x10000 = 0x1F600.
        text.push_back(static_cast<wchar_t>(((unit - 0xD800) << 10) + (low - 0xDC00) + 0x10000));
    }
    return text;
}

} // namespace tessarine
