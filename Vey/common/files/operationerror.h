#pragma once
// One failure recorded by a file operation; the message may hold rich-text tags.
#include <QtCore/QDateTime>
#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace tessarine {

struct OperationError {
    Q_GADGET
public:
    QString message;
    // 2 for every error the system records.
    int kind = 2;
    QDateTime time;
};

} // namespace tessarine
