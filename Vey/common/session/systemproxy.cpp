#include "common/session/systemproxy.h"

#include "common/session/connectionprovider.h"
#include "common/session/session.h"

#include <QtCore/QDebug>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace tessarine {

const QString SystemProxy::_apiPath = QStringLiteral("/api/core/v1/system");

namespace {

// A number as its whole value in decimal (0 when it is none within int), anything else as a
// string (empty when it is none).
QString versionPart(const QJsonValue& value) {
    if (value.isDouble())
        return QString::number(value.toInt(0));
    return value.toString();
}

} // namespace

SystemProxy::SystemProxy(QObject* parent) : QObject(parent) {}

void SystemProxy::setSession(Session* session) {
    if (!session)
        return;
    session_ = session;
    ConnectionProvider* provider = session->connectionProvider();
    connect(provider, &ConnectionProvider::serverConnected, this, &SystemProxy::onConnected);
    connect(provider, &ConnectionProvider::serverDisconnected, this,
            [this](QString host, bool) { onDisconnected(host); });
}

QString SystemProxy::name() const { return name_; }

QString SystemProxy::version() const { return version_; }

bool SystemProxy::isPublicRelease() const { return isPublicRelease_; }

void SystemProxy::onConnected(QString addr) {
    if (!session_ || !session_->getQNetworkAccessManager())
        return;
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(addr, QUrl::DecodedMode);
    url.setPath(_apiPath);
    QNetworkReply* reply = session_->getQNetworkAccessManager()->get(QNetworkRequest(url));
    connect(
        reply, &QNetworkReply::readyRead, reply,
        [reply, addr] {
            if (reply->bytesAvailable() <= kMaxAnswerBytes || reply->property("dropped").toBool())
                return;
            qWarning() << "System answer of" << addr << "dropped: longer than" << kMaxAnswerBytes
                       << "bytes";
            reply->setProperty("dropped", true);
            reply->abort();
        },
        Qt::DirectConnection);
    connect(
        reply, &QNetworkReply::finished, reply,
        [this, reply] {
            QJsonObject system;
            if (reply->property("dropped").toBool()) {
                // Told when dropped.
            } else if (reply->error() != QNetworkReply::NoError) {
                qWarning() << "Getting system property failed:" << reply->errorString();
            } else {
                const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
                if (document.isObject())
                    system = document.object();
            }
            setData(system);
            reply->deleteLater();
        },
        Qt::DirectConnection);
}

void SystemProxy::onDisconnected(QString) {
    version_ = QString();
    isPublicRelease_ = false;
    Q_EMIT versionChanged();
}

void SystemProxy::setData(const QJsonObject& system) {
    const QString name = system.contains(QStringLiteral("name"))
                             ? system.value(QStringLiteral("name")).toString()
                             : QString();
    QString version;
    bool publicRelease = false;
    if (system.contains(QStringLiteral("firmwareVersion"))) {
        const QJsonObject firmware = system.value(QStringLiteral("firmwareVersion")).toObject();
        version = formatVersionString(firmware);
        const QJsonValue release = firmware.value(QStringLiteral("isPublicRelease"));
        publicRelease = release.isBool() && release.toBool();
    }
    const bool nameDiffers = name != name_;
    const bool versionDiffers = version != version_;
    name_ = name;
    version_ = version;
    isPublicRelease_ = publicRelease;
    if (nameDiffers)
        Q_EMIT nameChanged();
    if (versionDiffers)
        Q_EMIT versionChanged();
}

QString SystemProxy::formatVersionString(const QJsonObject& firmwareVersion) const {
    for (const char* key : {"major", "minor", "patch", "tag"})
        if (!firmwareVersion.contains(QLatin1String(key)))
            return QString();
    auto number = [&](const char* key) {
        const QString text = versionPart(firmwareVersion.value(QLatin1String(key)));
        return text.isEmpty() ? QStringLiteral("0") : text;
    };
    const QString major = number("major");
    const QString minor = number("minor");
    const QString patch = number("patch");
    const QString tag = versionPart(firmwareVersion.value(QStringLiteral("tag")));
    if (major == QLatin1String("0") && minor == QLatin1String("0") && patch == QLatin1String("0"))
        return tag;
    return QStringLiteral("%1.%2.%3").arg(major, minor, patch) + tag;
}

} // namespace tessarine

#include "moc_systemproxy.cpp"
