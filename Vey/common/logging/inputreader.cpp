/*
 * Opens a file read-only in text mode, so "\r\n" arrives as "\n"; on failure it warns and still
 * returns the unopened device.
 */
#include "common/logging/inputreader.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

namespace tessarine {

InputReader::~InputReader() = default;

QSharedPointer<QIODevice> FileInputReader::read(QString path) const {
    auto file = QSharedPointer<QFile>::create(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Text))
        qWarning() << "Failed to open file:" << path;
    return file;
}

} // namespace tessarine
