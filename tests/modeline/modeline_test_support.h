#pragma once
// Helpers of the modeline tests: the text size set for one test, the project's EDIDs as files
// and as text, and EDIDs broken on purpose.
#include "common/config/configuration.h"
#include "common/session/session.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <string>

namespace tessarine::test {

// Sets TEXT_SIZE for the scope and puts Medium back afterwards.
class TextSizeScope {
public:
    explicit TextSizeScope(FontSize size) { set(size); }
    ~TextSizeScope() { set(Medium); }
    TextSizeScope(const TextSizeScope&) = delete;
    TextSizeScope& operator=(const TextSizeScope&) = delete;

    static void set(FontSize size) {
        Session::instance()->configuration()->setValue(TEXT_SIZE, QVariant::fromValue(size));
    }
};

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

// Displays of the loopback server and a few others with interlaced and duplicate modes.
inline const std::string kHdmiMonitor = "Digital_AOC_AOC2200_21C1A349CD43.bin";
inline const std::string kDpMonitor = "Digital_GIGABYTE_GBT2800_B5472617F97F.bin";

} // namespace tessarine::test
