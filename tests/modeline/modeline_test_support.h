#pragma once
// Helpers of the modeline tests: the text size set for one test, the project's EDIDs as files
// and as text, and EDIDs broken on purpose.
#include "support/temp_dir.h"
#include "support/text_size_scope.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <string>

namespace tessarine::test {

inline QString testdataEdidPath(const std::string& name) {
    return QString::fromStdString(std::string(GLIM_TESTDATA_DIR) + "/edid/" + name);
}

inline QByteArray testdataEdid(const std::string& name) {
    QFile file(testdataEdidPath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Upper-case hexadecimal without separators, as the dialog keeps EDIDs.
inline QString hexOf(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

// Sets the block's last byte so that its 128 bytes sum to 0 again.
inline void fixChecksum(QByteArray& edid, int block) {
    unsigned char sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += static_cast<unsigned char>(edid.at(block * 128 + i));
    edid[block * 128 + 127] = static_cast<char>(static_cast<unsigned char>(-sum));
}

// Writes a file of the test's folder and gives its path.
inline QString writeTestFile(const testing::TempDir& dir, const std::string& name,
                             const QByteArray& content) {
    const QString path = QString::fromStdString(dir.file(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

inline QByteArray readTestFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes as lower-case hexadecimal pairs, 16 a line, with blanks, tabs and both line ends,
// as people keep EDIDs in text files.
inline QByteArray looseText(const QByteArray& bytes) {
    QByteArray text;
    for (int i = 0; i < bytes.size(); ++i) {
        text += bytes.mid(i, 1).toHex();
        text += (i % 16 == 15) ? (i % 32 == 31 ? "\r\n" : "\n") : (i % 4 == 3 ? "\t" : " ");
    }
    return text;
}

// Displays of the loopback server and a few others with interlaced and duplicate modes.
inline const std::string kHdmiMonitor = "Digital_AOC_AOC2200_21C1A349CD43.bin";
inline const std::string kDpMonitor = "Digital_GIGABYTE_GBT2800_B5472617F97F.bin";

} // namespace tessarine::test
