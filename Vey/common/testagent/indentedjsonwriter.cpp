/*
 * Appends JSON text to the caller's byte array call by call, with no document tree in between.
 * Each value or name first passes through beforeValue, and each finished value through afterValue;
 * the two share afterName_, hasMembers_ and level_ to place commas, indents and line feeds. A
 * member ends its line at once, and a following sibling turns that line feed into a comma. Inside
 * an object the caller must alternate name and value, and match each begin with its end, since
 * nothing here checks it.
 */
#include "common/testagent/indentedjsonwriter.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QLocale>

#include <charconv>
#include <cmath>
#include <cstring>

namespace tessarine {

namespace {

constexpr int kIndentWidth = 4;
// Above this a double no longer holds every integer, and QJsonValue keeps it a double.
constexpr double kLargestExactInteger = 9007199254740992.0;

// The mask keeps the low four bits, so callers shift without clearing what lies above.
char hexDigit(unsigned value) { return "0123456789abcdef"[value & 0xf]; }

char* writeUnicodeEscape(char* at, char16_t unit) {
    *at++ = '\\';
    *at++ = 'u';
    *at++ = hexDigit(unit >> 12);
    *at++ = hexDigit(unit >> 8);
    *at++ = hexDigit(unit >> 4);
    *at++ = hexDigit(unit);
    return at;
}

// The letter of the two-character escape of c, or 0 when it has none.
char shortEscape(char c) {
    // A quote and a backslash are their own letter; a slash has no escape and goes out plain.
    switch (c) {
    case '"':
    case '\\': return c;
    case '\b': return 'b';
    case '\f': return 'f';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    default: return 0;
    }
}

// An ASCII character, escaped where JSON needs it.
char* writeAscii(char* at, char c) {
    if (const char letter = shortEscape(c)) {
        *at++ = '\\';
        *at++ = letter;
        return at;
    }
    if (static_cast<unsigned char>(c) < 0x20)
        return writeUnicodeEscape(at, char16_t(c));
    *at++ = c;
    return at;
}

// Bytes at the end of out. QByteArray's own append of several bytes goes the general way of
// an insertion, which costs more than the copy for the few bytes of a name or an indent.
void appendBytes(QByteArray& out, const char* bytes, qsizetype count) {
    const qsizetype at = out.size();
    // May move the buffer, so bytes must not point into out itself.
    out.resize(at + count);
    std::memcpy(out.data() + at, bytes, size_t(count));
}

void appendSpaces(QByteArray& out, qsizetype count) {
    const qsizetype at = out.size();
    out.resize(at + count);
    std::memset(out.data() + at, ' ', size_t(count));
}

void appendInteger(QByteArray& out, qint64 value) {
    // The longest qint64, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room. No terminator is written; the length comes from the returned pointer.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    appendBytes(out, digits, result.ptr - digits);
}

} // namespace

IndentedJsonWriter::IndentedJsonWriter(QByteArray& out, int level) : out_(out), level_(level) {}

void IndentedJsonWriter::beforeValue() {
    // The name already took the comma and the indent for this member, so its value goes on the
    // same line.
    if (afterName_) {
        afterName_ = false;
        return;
    }
    if (hasMembers_.empty())
        return;
    // Relies on the last byte being the line feed from afterValue, so nothing else may append to
    // out between members. For 1 and 2 in an array, "1\n" becomes "1,\n" before the indent of 2.
    if (hasMembers_.back()) {
        // The previous member ended its line; it takes the comma.
        out_.back() = ',';
        out_.append('\n');
    }
    hasMembers_.back() = true;
    appendSpaces(out_, qsizetype(level_) * kIndentWidth);
}

void IndentedJsonWriter::afterValue() {
    // The outermost value gets no line feed. Its closing bracket gets none either, because close
    // pops hasMembers_ before it calls this.
    if (!hasMembers_.empty())
        out_.append('\n');
}

void IndentedJsonWriter::open(char bracket) {
    // Must come before the push and the level change: it marks the parent as having a member and
    // indents by the parent's level.
    beforeValue();
    out_.append(bracket);
    out_.append('\n');
    hasMembers_.push_back(false);
    ++level_;
}

void IndentedJsonWriter::close(char bracket) {
    // Lowered first, so the bracket lines up with the line that opened it. The last member's line
    // feed stays without a comma, as no sibling follows.
    --level_;
    hasMembers_.pop_back();
    appendSpaces(out_, qsizetype(level_) * kIndentWidth);
    out_.append(bracket);
    afterValue();
}

void IndentedJsonWriter::beginObject() { open('{'); }
void IndentedJsonWriter::endObject() { close('}'); }
void IndentedJsonWriter::beginArray() { open('['); }
void IndentedJsonWriter::endArray() { close(']'); }

void IndentedJsonWriter::name(QStringView name) {
    beforeValue();
    out_.append('"');
    appendEscaped(out_, name);
    appendBytes(out_, "\": ", 3);
    afterName_ = true;
}

void IndentedJsonWriter::name(QLatin1StringView name) {
    beforeValue();
    out_.append('"');
    appendEscaped(out_, name);
    appendBytes(out_, "\": ", 3);
    afterName_ = true;
}

void IndentedJsonWriter::escapedName(QByteArrayView escaped) {
    beforeValue();
    out_.append('"');
    appendBytes(out_, escaped.data(), escaped.size());
    appendBytes(out_, "\": ", 3);
    afterName_ = true;
}

void IndentedJsonWriter::value(bool value) {
    beforeValue();
    if (value)
        appendBytes(out_, "true", 4);
    else
        appendBytes(out_, "false", 5);
    afterValue();
}

void IndentedJsonWriter::value(qint64 value) {
    beforeValue();
    appendInteger(out_, value);
    afterValue();
}

void IndentedJsonWriter::value(double value) {
    // Decided before beforeValue, because null calls that itself. A second call would find
    // afterName_ already cleared and start a new member between the name and its value.
    if (!std::isfinite(value)) {
        null();
        return;
    }
    beforeValue();
    // QJsonValue stores such a double as an integer, and writes it as one (1e6 as 1000000).
    if (std::abs(value) <= kLargestExactInteger && std::trunc(value) == value)
        appendInteger(out_, qint64(value));
    else
        out_.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
    afterValue();
}

void IndentedJsonWriter::value(QStringView text) {
    beforeValue();
    out_.append('"');
    appendEscaped(out_, text);
    out_.append('"');
    afterValue();
}

void IndentedJsonWriter::value(QLatin1StringView text) {
    beforeValue();
    out_.append('"');
    appendEscaped(out_, text);
    out_.append('"');
    afterValue();
}

void IndentedJsonWriter::null() {
    beforeValue();
    appendBytes(out_, "null", 4);
    afterValue();
}

void IndentedJsonWriter::value(const QJsonValue& value) {
    switch (value.type()) {
    // The parameter hides the method of the same name, hence this->.
    case QJsonValue::Bool: this->value(value.toBool()); return;
    case QJsonValue::Double: {
        // An integer and a double are both "Double" here; the variant tells them apart.
        const QVariant number = value.toVariant();
        // Keeps the digits of integers beyond 2^53, such as 9007199254740993, which a double would
        // round.
        if (number.metaType().id() == QMetaType::LongLong) {
            this->value(number.toLongLong());
            return;
        }
        const double d = number.toDouble();
        if (!std::isfinite(d)) {
            null();
            return;
        }
        beforeValue();
        out_.append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
        afterValue();
        return;
    }
    case QJsonValue::String: this->value(QStringView(value.toString())); return;
    case QJsonValue::Array: {
        beginArray();
        const QJsonArray array = value.toArray();
        for (const QJsonValue& element : array)
            this->value(element);
        endArray();
        return;
    }
    case QJsonValue::Object: {
        beginObject();
        // Held in a local because both iterators must belong to the same object. The keys come in
        // QJsonObject's own sorted order.
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            name(QStringView(it.key()));
            this->value(it.value());
        }
        endObject();
        return;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined: null(); return;
    }
}

void IndentedJsonWriter::raw(QByteArrayView text) {
    // Gives only the first line its comma and indent; later lines of text must carry their own.
    // The text must not end in a line feed, as afterValue adds it.
    beforeValue();
    appendBytes(out_, text.data(), text.size());
    afterValue();
}

void IndentedJsonWriter::appendEscaped(QByteArray& out, QStringView text) {
    const qsizetype start = out.size();
    // At most six bytes a UTF-16 unit (\uxxxx).
    out.resize(start + text.size() * 6);
    // Stays valid because out is not touched again until the final resize.
    char* at = out.data() + start;
    const char16_t* units = text.utf16();
    const qsizetype count = text.size();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            at = writeAscii(at, char(unit));
        } else if (unit < 0x800) {
            *at++ = char(0xc0 | (unit >> 6));
            *at++ = char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < count &&
                   QChar::isLowSurrogate(units[i + 1])) {
            // Takes the low half too, so the loop skips it. D83D DE00 is U+1F600 and gives F0 9F
            // 98 80.
            const char32_t point = QChar::surrogateToUcs4(unit, units[++i]);
            *at++ = char(0xf0 | (point >> 18));
            *at++ = char(0x80 | ((point >> 12) & 0x3f));
            *at++ = char(0x80 | ((point >> 6) & 0x3f));
            *at++ = char(0x80 | (point & 0x3f));
        } else if (QChar::isSurrogate(unit)) {
            at = writeUnicodeEscape(at, unit);
        } else {
            *at++ = char(0xe0 | (unit >> 12));
            *at++ = char(0x80 | ((unit >> 6) & 0x3f));
            *at++ = char(0x80 | (unit & 0x3f));
        }
    }
    // Cuts off the unused reserve. The difference counts from the start of out, so it includes the
    // text that was there before.
    out.resize(at - out.constData());
}

void IndentedJsonWriter::appendEscaped(QByteArray& out, QLatin1StringView text) {
    const qsizetype start = out.size();
    out.resize(start + text.size() * 6);
    char* at = out.data() + start;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // A Latin-1 byte is its own code point, so two UTF-8 bytes are enough from 0x80 on: E9
        // becomes C3 A9. The sixfold reserve is for control characters.
        if (byte < 0x80) {
            at = writeAscii(at, c);
        } else {
            *at++ = char(0xc0 | (byte >> 6));
            *at++ = char(0x80 | (byte & 0x3f));
        }
    }
    out.resize(at - out.constData());
}

} // namespace tessarine
