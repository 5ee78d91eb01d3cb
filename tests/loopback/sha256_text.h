#pragma once
// The SHA-256 of some bytes in hex, to compare answers too large to print.
#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>

#include <string>

namespace tessarine::test {

inline std::string sha256(const std::string& bytes) {
    return QCryptographicHash::hash(
               QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
               QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

} // namespace tessarine::test
