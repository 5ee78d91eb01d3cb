#pragma once
// Test helper: small picture files whose headers announce pictures far larger than their
// bytes hold, as a server that wants to exhaust a decoder's memory would send.
#include <QtCore/QBuffer>
#include <QtCore/QtEndian>
#include <QtGui/QColor>
#include <QtGui/QImage>

namespace tessarine::test {

inline QByteArray encodedPicture(int width, int height, const char* format) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// A 16 x 16 JPEG whose frame header announces width x height; empty if the encoder wrote no
// baseline frame header.
inline QByteArray jpegAnnouncing(quint16 width, quint16 height) {
    QByteArray bytes = encodedPicture(16, 16, "JPG");
    const qsizetype frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (frame < 0)
        return {};
    qToBigEndian(height, bytes.data() + frame + 5);
    qToBigEndian(width, bytes.data() + frame + 7);
    return bytes;
}

inline quint32 pngCrc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A 16 x 16 PNG whose header, with its checksum, announces width x height.
inline QByteArray pngAnnouncing(quint32 width, quint32 height) {
    QByteArray bytes = encodedPicture(16, 16, "PNG");
    // Signature (8), length (4), "IHDR" (4), then width and height; the checksum covers the
    // type and the 13 data bytes.
    qToBigEndian(width, bytes.data() + 16);
    qToBigEndian(height, bytes.data() + 20);
    qToBigEndian(pngCrc32(bytes.mid(12, 17)), bytes.data() + 29);
    return bytes;
}

} // namespace tessarine::test
