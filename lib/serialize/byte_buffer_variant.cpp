// The binary form of a Variant: one tag byte (not the VariantType number), then the body.
#include "glimvane/core/variant.h"
#include "glimvane/serialize/byte_buffer.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tessarine {

namespace {

// Each number is part of the stored form. addVariantBody writes it and readVariant picks the body
// layout by it, so changing or reusing one makes bytes written earlier read back as another type.
enum Tag : uint8_t {
    UndefinedTag = 0,
    BoolTag = 1,
    IntTag = 2,
    DoubleTag = 3,
    StringTag = 4,
    IntArrayTag = 5,
    DoubleArrayTag = 6,
    // 7 is never written.
    UuidTag = 8,
    ByteArrayTag = 9,
    ColorTag = 10,
    StringArrayTag = 11,
    TimecodeTag = 12,
};

// Texts end at their first 0 byte on reading: one inside would cut the text short and shift
// every later value.
void requireTerminable(const std::string& text) {
    // Searching for the char finds a 0 byte at any position, since std::string knows its own
    // length. A C-string search would stop at the very byte looked for.
    if (text.find('\0') != std::string::npos)
        throw ByteBufferException("Texts holding a 0 byte can't be serialized");
}

// Counts are stored in 32 bits. 4294967295 elements still pass, one more throws. add calls this
// only for the check and drops the result.
uint32_t countOf(size_t elements) {
    if (elements > std::numeric_limits<uint32_t>::max())
        throw ByteBufferException("Too many elements to serialize");
    return static_cast<uint32_t>(elements);
}

} // namespace

// Works in two passes: this switch only checks and may throw, then addVariantBody writes. A new
// type with a count, or with texts in it, needs its check here as well as its case there.
void ByteBuffer::add(const Variant& value) {
    // Everything that can be refused is checked before the first byte goes out, so that a
    // refused value leaves the buffer as it was.
    switch (value.type()) {
    case VariantType::String:
        requireTerminable(value.asString());
        break;
    case VariantType::StringArray:
        // The count is checked before the texts, and each text is then checked on its own, so a
        // single bad text refuses the whole array.
        countOf(value.asStringArray().size());
        for (const std::string& text : value.asStringArray())
            requireTerminable(text);
        break;
    case VariantType::IntArray:
        countOf(value.asIntArray().size());
        break;
    case VariantType::DoubleArray:
        countOf(value.asDoubleArray().size());
        break;
    case VariantType::ByteArray:
        countOf(value.asByteArray().size());
        break;
    case VariantType::VariantVector:
    case VariantType::VariantMap:
        throw ByteBufferException("Vector and map types can't be serialized");
    case VariantType::Pointer:
        TLOG_ERROR("Pointer types can't be serialized");
        throw ByteBufferException("Pointer types can't be serialized");
    default:
        break;
    }
    addVariantBody(value);
}

// Relies on the checks in add having run: the casts of the sizes to unsigned int below would
// silently drop the upper bits of a larger count. The order of the writes in each case must match
// the order of the reads in readVariant.
void ByteBuffer::addVariantBody(const Variant& value) {
    switch (value.type()) {
    case VariantType::Undefined:
        // The cast picks the overload for an unsigned char, the counterpart of the readUByte call
        // that fetches the tag.
        add(static_cast<unsigned char>(UndefinedTag));
        break;
    case VariantType::Bool:
        add(static_cast<unsigned char>(BoolTag));
        add(static_cast<unsigned char>(value.asBool() ? 1 : 0));
        break;
    case VariantType::Int:
        add(static_cast<unsigned char>(IntTag));
        add(value.as<long long>());
        break;
    case VariantType::Double:
        add(static_cast<unsigned char>(DoubleTag));
        add(value.as<double>());
        break;
    case VariantType::String:
        add(static_cast<unsigned char>(StringTag));
        add(value.asString());
        break;
    case VariantType::IntArray: {
        const auto& elements = value.asIntArray();
        add(static_cast<unsigned char>(IntArrayTag));
        // The count goes before the elements because the reader needs it to size its vector. Three
        // elements give a count of 3 followed by 3 * 8 = 24 bytes. An empty array is a count of 0
        // with no element bytes after it.
        add(static_cast<unsigned int>(elements.size()));
        add(elements.data(), elements.size() * sizeof(long long));
        break;
    }
    case VariantType::DoubleArray: {
        const auto& elements = value.asDoubleArray();
        add(static_cast<unsigned char>(DoubleArrayTag));
        add(static_cast<unsigned int>(elements.size()));
        add(elements.data(), elements.size() * sizeof(double));
        break;
    }
    case VariantType::Uuid:
        add(static_cast<unsigned char>(UuidTag));
        add(value.asUuid());
        break;
    case VariantType::ByteArray: {
        const auto& bytes = value.asByteArray();
        add(static_cast<unsigned char>(ByteArrayTag));
        add(static_cast<unsigned int>(bytes.size()));
        add(bytes.data(), bytes.size());
        break;
    }
    case VariantType::Color: {
        // The four channels go out as r, g, b, a with no count, as their number is fixed.
        // readVariant takes them back in the same order.
        const Color color = value.as<Color>();
        add(static_cast<unsigned char>(ColorTag));
        add(color.r);
        add(color.g);
        add(color.b);
        add(color.a);
        break;
    }
    case VariantType::StringArray: {
        const auto& texts = value.asStringArray();
        add(static_cast<unsigned char>(StringArrayTag));
        // Only the number of texts is stored here. The reader finds the end of each text by its 0
        // byte, which is why add refuses texts that contain one.
        add(static_cast<unsigned int>(texts.size()));
        for (const std::string& text : texts)
            add(text);
        break;
    }
    case VariantType::Timecode: {
        const Timecode& timecode = value.asTimecode();
        add(static_cast<unsigned char>(TimecodeTag));
        // Widened to long long whatever the type of the field, because the reader takes a 64-bit
        // integer here.
        add(static_cast<long long>(timecode.frameCount));
        add(timecode.frameRate);
        add(static_cast<unsigned char>(timecode.dropFrame ? 1 : 0));
        break;
    }
    default:
        break;
    }
}

// Takes the tag, then exactly the body that addVariantBody writes for it. target is assigned only
// after a whole body has been read, so an exception on the way leaves its earlier value in place.
void ByteBuffer::readVariant(Variant& target) {
    // Arrays are sized from the stream only after the bytes they need are known to be there.
    auto readArray = [this]<typename T>(std::vector<T>& elements) {
        const uint32_t count = readUInt32();
        // With a 64-bit size_t the product can't wrap: the largest count times 8 is 34359738360.
        // Doing this before resize keeps a damaged count from asking for gigabytes that the stream
        // doesn't hold.
        require(size_t{count} * sizeof(T));
        elements.resize(count);
        readBytes(size_t{count} * sizeof(T), reinterpret_cast<unsigned char*>(elements.data()));
    };

    switch (readUByte()) {
    case UndefinedTag:
        target = Variant();
        break;
    case BoolTag:
        // The writer stores 0 or 1, but any other nonzero byte is read as true too.
        target = Variant(readUByte() != 0);
        break;
    case IntTag:
        target = Variant(readInt64());
        break;
    case DoubleTag:
        target = Variant(readDouble());
        break;
    case StringTag:
        target = Variant(readString());
        break;
    case IntArrayTag: {
        std::vector<long long> elements;
        readArray(elements);
        target = Variant(elements);
        break;
    }
    case DoubleArrayTag: {
        std::vector<double> elements;
        readArray(elements);
        target = Variant(elements);
        break;
    }
    case UuidTag:
        target = Variant(readUuid());
        break;
    case ByteArrayTag: {
        std::vector<unsigned char> bytes;
        readArray(bytes);
        target = Variant(bytes);
        break;
    }
    case ColorTag: {
        // Asks for all 16 bytes at once, so that a buffer that is too short is noticed before the
        // first channel is consumed.
        require(4 * sizeof(float));
        Color color;
        color.r = readFloat();
        color.g = readFloat();
        color.b = readFloat();
        color.a = readFloat();
        target = Variant(color);
        break;
    }
    case StringArrayTag: {
        const uint32_t count = readUInt32();
        // Every text takes at least its terminator.
        require(count);
        std::vector<std::string> texts;
        // The check above limits count to the number of bytes left, which also limits this
        // reservation.
        texts.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            texts.push_back(readString());
        target = Variant(texts);
        break;
    }
    case TimecodeTag: {
        // 8 + 8 + 1 = 17 bytes: frame count, frame rate and the drop-frame byte. Checked together
        // so that the value is consumed whole or not begun.
        require(sizeof(int64_t) + sizeof(double) + 1);
        Timecode timecode;
        timecode.frameCount = readInt64();
        timecode.frameRate = readDouble();
        timecode.dropFrame = readUByte() != 0;
        target = Variant(timecode);
        break;
    }
    // The tag byte has been consumed by now, and target keeps the value it came with.
    default:
        // Tag 7 and unknown tags: nothing more is read.
        break;
    }
}

} // namespace tessarine
