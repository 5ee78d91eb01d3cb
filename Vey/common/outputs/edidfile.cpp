/*
 * Imports, checks and exports EDIDs as strings of hexadecimal digits, two for each byte.
 * readEdidFile tries a file as text and falls back to its raw bytes, but does not validate the
 * result; edidHexProblem does that on normalised text. The checks share edidPairValues, which
 * turns digits into byte values and marks bad pairs. The two writers normalise or filter their
 * input themselves, and neither validates it.
 */
#include "common/outputs/edidfile.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QStringConverter>
#include <QtCore/QTextStream>

namespace tessarine {

namespace {

// Counted in bytes, so a block takes 256 digits. Measured in digits, the same 128 is half a block,
// which is how the length check uses it.
constexpr int kEdidFileBlockSize = 128;
// Eight bytes in upper case, so lower-case text must be normalised before the comparison.
const QString kEdidFileHeader = QStringLiteral("00FFFFFFFFFFFF00");

// Accepts lower case as well, because writeBinaryFile passes text that need not be normalised.
int edidHexDigitValue(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    return -1;
}

// The text's pairs as bytes, in the order written; -1 for a pair that is not hexadecimal.
QList<int> edidPairValues(const QString& normalized) {
    QList<int> values;
    values.reserve(normalized.size() / 2 + 1);
    for (qsizetype i = 0; i < normalized.size(); i += 2) {
        const int high = edidHexDigitValue(normalized.at(i));
        // An odd last digit has no partner and makes its pair invalid: "1A2" gives 26 and -1.
        const int low = i + 1 < normalized.size() ? edidHexDigitValue(normalized.at(i + 1)) : -1;
        values.append(high < 0 || low < 0 ? -1 : high * 16 + low);
    }
    return values;
}

bool openEdidForReading(QFile& file, QIODevice::OpenMode mode) {
    if (file.open(mode))
        return true;
    qDebug().noquote() << "Cannot open file for reading: " + file.errorString();
    return false;
}

QString readEdidTextFile(const QString& path) {
    QFile file(path);
    if (!openEdidForReading(file, QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream stream(&file);
    return stream.readAll();
}

QByteArray readEdidBinaryFile(const QString& path) {
    QFile file(path);
    if (!openEdidForReading(file, QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Turns "00FFFF" into "00 FF FF", with no blank at the end.
QString edidSpacedPairs(const QString& normalized) {
    QString text;
    text.reserve(normalized.size() * 3 / 2);
    for (qsizetype i = 0; i < normalized.size(); i += 2) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += normalized.mid(i, 2);
    }
    return text;
}

} // namespace

QString normalizedEdidHex(const QString& text) {
    QString result = text;
    result.remove(QLatin1Char(' '));
    result.remove(QLatin1Char('\t'));
    result.remove(QStringLiteral("\r\n"));
    result.remove(QLatin1Char('\r'));
    result.remove(QLatin1Char('\n'));
    // Upper case matters to the callers: containsNonHexDigits and the header comparison accept no
    // lower-case digits.
    return result.toUpper();
}

// Empty text holds no wrong character and gives false, so callers must test for emptiness
// themselves.
bool containsNonHexDigits(const QString& text) {
    for (QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return true;
    return false;
}

int edidChecksum(const QString& normalized) {
    int sum = 0;
    const QList<int> values = edidPairValues(normalized);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values.at(i) < 0) {
            // Pair i starts at digit i * 2, which recovers the offending text for the log.
            qWarning() << "Invalid hex value:" << normalized.mid(i * 2, 2);
            continue;
        }
        sum += values.at(i);
    }
    // For example, "FF02" sums to 257 and gives 1; a correct block gives 0.
    return sum % 256;
}

// Stops at the first problem found. The digit check has to precede the checksums, since
// edidChecksum leaves out bad pairs and could still arrive at 0.
QString edidHexProblem(const QString& normalized) {
    const QString header = normalized.left(kEdidFileHeader.size());
    if (header != kEdidFileHeader) {
        qWarning().noquote() << "Invalid EDID header: " + header;
        return QStringLiteral("The file does not start with an EDID header.");
    }
    if (containsNonHexDigits(normalized)) {
        qWarning() << "Invalid EDID text: characters other than hexadecimal digits";
        return QStringLiteral("The EDID holds characters other than hexadecimal digits.");
    }
    // Whole halves of a block (64 bytes): an EDID of one half passes, and the decoder then
    // lists no format for it. Each whole 128-byte block has its own checksum, and a half
    // after the last one sums to 0 by itself: a sum over all bytes would let blocks that are
    // each wrong pass.
    const qsizetype bytes = normalized.size() / 2;
    // The length is in digits, and 128 digits are 64 bytes. This also rules out an odd number of
    // digits.
    if (normalized.size() % kEdidFileBlockSize != 0) {
        qWarning() << "Invalid EDID length: " << normalized.size();
        return QStringLiteral("The EDID is not made of whole 64-byte halves of a block.");
    }
    if (bytes > kMaxEdidBytes) {
        qWarning() << "Invalid EDID length: " << normalized.size();
        return QStringLiteral("The EDID is longer than 256 blocks.");
    }
    // Each step covers 256 digits. With 384 digits it checks digits 0 to 255 and then the
    // remaining 128, as mid() stops at the end of the text.
    for (qsizetype block = 0; block * 2 * kEdidFileBlockSize < normalized.size(); ++block) {
        const int sum =
            edidChecksum(normalized.mid(block * 2 * kEdidFileBlockSize, 2 * kEdidFileBlockSize));
        if (sum != 0) {
            qWarning() << "Invalid EDID checksum:" << sum << "in block" << block;
            return QStringLiteral("Block %1 of the EDID has a checksum error.").arg(block);
        }
    }
    // Byte 126 of a whole base block counts the extension blocks that follow it; fewer whole
    // blocks than it counts is a cut-off EDID. More are allowed: HDMI EDIDs may announce the
    // rest elsewhere.
    const qsizetype blocks = bytes / kEdidFileBlockSize;
    // A lone half block has no byte 126 to read, so it passes here.
    if (blocks == 0)
        return {};
    const int extensions = edidPairValues(normalized.mid(126 * 2, 2)).value(0);
    // The base block counts too: one announced extension with a single block held gives 2 > 1 and
    // is refused.
    if (extensions + 1 > blocks) {
        qWarning() << "Invalid EDID length: " << normalized.size() << "for" << extensions
                   << "extension blocks";
        return QStringLiteral("The EDID announces %1 extension blocks but holds %2.")
            .arg(extensions)
            .arg(blocks - 1);
    }
    return {};
}

bool isValidEdidHex(const QString& normalized) { return edidHexProblem(normalized).isEmpty(); }

QString readEdidFile(const QString& path, QString* problem) {
    // Callers may pass no problem pointer, so it is tested before the reason is stored.
    const auto fail = [problem](const QString& why) {
        if (problem)
            *problem = why;
        return QString();
    };
    QFile file(path);
    if (!file.exists())
        return fail(QStringLiteral("The file does not exist."));
    // Checked before reading: an import must not pull a whole disk image into memory.
    if (file.size() > kMaxEdidFileSize) {
        qWarning() << "EDID file too large:" << path << file.size() << "bytes";
        return fail(QStringLiteral("The file is larger than any EDID."));
    }
    QString text = normalizedEdidHex(readEdidTextFile(path));
    if (!text.isEmpty() && containsNonHexDigits(text)) {
        // Read again as raw bytes, because decoding as text may have altered them. Text with stray
        // characters also lands here and becomes the codes of its characters, so a leading "0"
        // turns into "30" and edidHexProblem refuses the header.
        const QByteArray bytes = readEdidBinaryFile(path);
        text = QString::fromLatin1(bytes.toHex()).toUpper();
    }
    // A failed open also yields empty text, hence one reason for both cases.
    if (text.isEmpty())
        return fail(QStringLiteral("The file is empty or cannot be read."));
    // Clears any reason left from an earlier call with the same string.
    if (problem)
        problem->clear();
    return text;
}

bool writeBinaryFile(const QString& path, const QString& edidHex) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    bytes.reserve(edidHex.size() / 2);
    // Holds the first digit of a pair until its partner arrives; -1 means none is waiting. Skipped
    // characters do not break a pair, so "A-B" writes the byte AB.
    int high = -1;
    for (char c : edidHex.toLatin1()) {
        const int value = edidHexDigitValue(QLatin1Char(c));
        if (value < 0)
            continue;
        if (high < 0) {
            high = value;
        } else {
            bytes.append(char(high * 16 + value));
            high = -1;
        }
    }
    // A short write counts as failure, and flushing brings out errors that buffering would hide
    // until the file closes.
    return file.write(bytes) == bytes.size() && file.flush();
}

bool writeTextFile(const QString& path, const QString& edidHex) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // Normalising first drops existing separators, so the pairs are regrouped evenly.
    const QByteArray text = edidSpacedPairs(normalizedEdidHex(edidHex)).toLatin1();
    return file.write(text) == text.size() && file.flush();
}

} // namespace tessarine
