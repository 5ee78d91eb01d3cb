#pragma once
// Where a settings reader gets its bytes; FileInputReader opens a file by path.
#include "common/vey_export.h"

#include <QtCore/QIODevice>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>

namespace tessarine {

class VEY_EXPORT InputReader {
public:
    virtual ~InputReader();
    // The device, open for reading when that worked; the caller checks.
    virtual QSharedPointer<QIODevice> read(QString path) const = 0;
};

class VEY_EXPORT FileInputReader : public InputReader {
public:
    QSharedPointer<QIODevice> read(QString path) const override;
};

} // namespace tessarine
