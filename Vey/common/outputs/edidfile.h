#pragma once
// EDID files as the modeline dialog imports and exports them: text with hexadecimal pairs
// (blanks and line breaks allowed) or raw bytes. EDID texts are kept in one normalised form,
// upper-case hexadecimal digits without separators.
#include "common/vey_export.h"

#include <QtCore/QString>

namespace tessarine {

// The most an EDID can hold: the base block and 255 extensions.
constexpr qsizetype kMaxEdidBytes = 256 * 128;
// Files larger than this are refused unread; the text form of the largest EDID with a blank
// after every pair and a line break every 16 pairs fits with room to spare.
constexpr qint64 kMaxEdidFileSize = 4 * kMaxEdidBytes;

// The text without " ", "\t", "\r\n", "\r" and "\n", in upper case.
VEY_EXPORT QString normalizedEdidHex(const QString& text);
// Whether the text holds a character other than 0-9 and A-F.
VEY_EXPORT bool containsNonHexDigits(const QString& text);
// The sum of the text's hexadecimal pairs modulo 256; pairs that are not hexadecimal are
// logged and left out.
VEY_EXPORT int edidChecksum(const QString& normalized);

// Why a normalised EDID text cannot be used; empty when it can: the EDID header, whole 64-byte
// halves of a block, each whole 128-byte block (and a trailing half) summing to 0, at most
// kMaxEdidBytes, and the extension blocks the base block announces. The decoder is not asked:
// an EDID it cannot read lists no formats.
VEY_EXPORT QString edidHexProblem(const QString& normalized);
VEY_EXPORT bool isValidEdidHex(const QString& normalized);

// The EDID of an import file as normalised text: the file's text when it is hexadecimal,
// otherwise its bytes in hexadecimal. Empty, with the reason in `problem`, when the file
// cannot be read or is larger than kMaxEdidFileSize. The result still needs validating.
VEY_EXPORT QString readEdidFile(const QString& path, QString* problem = nullptr);

// Writes the bytes of the hexadecimal text (non-hexadecimal characters skipped). False when
// the file cannot be opened or written.
VEY_EXPORT bool writeBinaryFile(const QString& path, const QString& edidHex);
// Writes the normalised text as pairs separated by single blanks, on one line without a line
// end. False when the file cannot be opened or written.
VEY_EXPORT bool writeTextFile(const QString& path, const QString& edidHex);

} // namespace tessarine
