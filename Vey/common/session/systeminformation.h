#pragma once
// The server's system information as the status bar shows it: its name, a display text of its
// firmware version and whether that firmware is a public release. Asked for over HTTP; the
// answer is read here, whoever asked.
#include "common/vey_export.h"

#include <QtCore/QString>

#include <functional>

class QJsonObject;
class QNetworkAccessManager;
class QObject;

namespace tessarine {

struct VEY_EXPORT SystemInformation {
    QString name;
    QString version;
    bool isPublicRelease = false;

    bool operator==(const SystemInformation&) const = default;
};

// The path of the system information resource.
VEY_EXPORT QString systemInformationPath();
// The answer is a small object; a longer one is dropped while it comes.
constexpr qint64 kMaxSystemAnswerBytes = 64 << 10;

// What a system information object says: "name", and "firmwareVersion" read by
// firmwareVersionText with its "isPublicRelease"; a missing key or a value of another kind
// gives an empty text (false).
VEY_EXPORT SystemInformation systemInformationOf(const QJsonObject& system);
// "3.1.0", "3.1.0-beta2", or the tag alone for version 0.0.0; empty when a key is missing.
VEY_EXPORT QString firmwareVersionText(const QJsonObject& firmwareVersion);

// Asks the host (HTTP, the scheme's default port) for its system information through the
// manager. Once the reply has finished, handle gets the answer's object: an empty one when the
// request failed, the answer was longer than kMaxSystemAnswerBytes or is no JSON object. It is
// called on the manager's thread, and not at all once receiver is gone.
VEY_EXPORT void requestSystemInformation(QNetworkAccessManager* manager, const QString& host,
                                         QObject* receiver,
                                         std::function<void(const QJsonObject&)> handle);

} // namespace tessarine
