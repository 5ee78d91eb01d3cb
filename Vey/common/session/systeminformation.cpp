/*
 * Fetches a JSON object over HTTP and turns such objects into display values.
 * requestSystemInformation caps the answer's size while it arrives and hands the parsed object to
 * the caller's function, which can pass it to systemInformationOf. Failures on the way end as an
 * empty object, which reads as empty texts and false.
 */
#include "common/session/systeminformation.h"

#include <QtCore/QDebug>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace tessarine {

namespace {

// A number as its whole value in decimal (0 when it is none within int), anything else as a
// string (empty when it is none).
QString versionPart(const QJsonValue& value) {
    if (value.isDouble())
        return QString::number(value.toInt(0));
    return value.toString();
}

} // namespace

QString systemInformationPath() { return QStringLiteral("/api/core/v1/system"); }

SystemInformation systemInformationOf(const QJsonObject& system) {
    SystemInformation information;
    if (system.contains(QStringLiteral("name")))
        information.name = system.value(QStringLiteral("name")).toString();
    if (system.contains(QStringLiteral("firmwareVersion"))) {
        // A value that is no object becomes an empty one here, so the version text is empty and
        // the flag false.
        const QJsonObject firmware = system.value(QStringLiteral("firmwareVersion")).toObject();
        information.version = firmwareVersionText(firmware);
        const QJsonValue release = firmware.value(QStringLiteral("isPublicRelease"));
        information.isPublicRelease = release.isBool() && release.toBool();
    }
    return information;
}

QString firmwareVersionText(const QJsonObject& firmwareVersion) {
    for (const char* key : {"major", "minor", "patch", "tag"})
        if (!firmwareVersion.contains(QLatin1String(key)))
            return QString();
    auto number = [&](const char* key) {
        const QString text = versionPart(firmwareVersion.value(QLatin1String(key)));
        // A part that is present but neither a number nor a text, such as null, counts as "0".
        return text.isEmpty() ? QStringLiteral("0") : text;
    };
    const QString major = number("major");
    const QString minor = number("minor");
    const QString patch = number("patch");
    const QString tag = versionPart(firmwareVersion.value(QStringLiteral("tag")));
    // Parts 0, 0, 0 with the tag "nightly" give just "nightly".
    if (major == QLatin1String("0") && minor == QLatin1String("0") && patch == QLatin1String("0"))
        return tag;
    // No separator is added, so the tag brings its own: 3, 1, 0 and "-beta2" give "3.1.0-beta2".
    // Appending it after arg() keeps a percent sign in the tag literal.
    return QStringLiteral("%1.%2.%3").arg(major, minor, patch) + tag;
}

void requestSystemInformation(QNetworkAccessManager* manager, const QString& host,
                              QObject* receiver, std::function<void(const QJsonObject&)> handle) {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host, QUrl::DecodedMode);
    url.setPath(systemInformationPath());
    QNetworkReply* reply = manager->get(QNetworkRequest(url));
    QObject::connect(
        reply, &QNetworkReply::readyRead, reply,
        [reply, host] {
            // Nothing is read before the reply finishes, so bytesAvailable() is the total received
            // so far. The property stops a second warning and abort.
            if (reply->bytesAvailable() <= kMaxSystemAnswerBytes ||
                reply->property("dropped").toBool())
                return;
            qWarning() << "System answer of" << host << "dropped: longer than"
                       << kMaxSystemAnswerBytes << "bytes";
            // Set before abort(), because abort() makes the reply emit finished, whose handler
            // checks this property.
            reply->setProperty("dropped", true);
            reply->abort();
        },
        Qt::DirectConnection);
    // The reply is the context object, not the receiver: the handler must run even when the
    // receiver is gone, or the reply would never be deleted.
    QObject::connect(
        reply, &QNetworkReply::finished, reply,
        [reply, receiver = QPointer<QObject>(receiver), handle = std::move(handle)] {
            QJsonObject system;
            if (reply->property("dropped").toBool()) {
                // Told when dropped.
            } else if (reply->error() != QNetworkReply::NoError) {
                qWarning() << "Getting system property failed:" << reply->errorString();
            } else {
                const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
                // Malformed JSON gives a null document and an array is no object; both leave
                // system empty.
                if (document.isObject())
                    system = document.object();
            }
            if (receiver)
                handle(system);
            reply->deleteLater();
        },
        Qt::DirectConnection);
}

} // namespace tessarine
