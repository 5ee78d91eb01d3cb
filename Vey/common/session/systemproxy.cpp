/*
 * Keeps the connected server's name and version for display. setSession ties it to the connection
 * provider; each connection then starts a request whose answer reaches setData later through the
 * event loop, and a disconnection clears the version.
 */
#include "common/session/systemproxy.h"

#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/session/systeminformation.h"

#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>

namespace tessarine {

// Initialised before main() from a function that depends on no other static object, so the order
// of initialisation does not matter.
const QString SystemProxy::_apiPath = systemInformationPath();

SystemProxy::SystemProxy(QObject* parent) : QObject(parent) {}

void SystemProxy::setSession(Session* session) {
    if (!session)
        return;
    session_ = session;
    ConnectionProvider* provider = session->connectionProvider();
    connect(provider, &ConnectionProvider::serverConnected, this, &SystemProxy::onConnected);
    // The lambda drops the second argument; with this as context, the connection ends with the
    // proxy.
    connect(provider, &ConnectionProvider::serverDisconnected, this,
            [this](QString host, bool) { onDisconnected(host); });
}

QString SystemProxy::name() const { return name_; }

QString SystemProxy::version() const { return version_; }

bool SystemProxy::isPublicRelease() const { return isPublicRelease_; }

void SystemProxy::onConnected(QString addr) {
    if (!session_ || !session_->getQNetworkAccessManager())
        return;
    // Passing this as receiver keeps the lambda from running once the proxy is destroyed.
    requestSystemInformation(session_->getQNetworkAccessManager(), addr, this,
                             [this](const QJsonObject& system) { setData(system); });
}

// The name stays as last reported until another answer replaces it.
void SystemProxy::onDisconnected(QString) {
    version_ = QString();
    isPublicRelease_ = false;
    Q_EMIT versionChanged();
}

// A failed request arrives as an empty object and so clears the values.
void SystemProxy::setData(const QJsonObject& system) {
    const SystemInformation information = systemInformationOf(system);
    const bool nameDiffers = information.name != name_;
    const bool versionDiffers = information.version != version_;
    // The fields are all stored before the first signal, so a slot reading several sees one
    // answer. If only the version goes from "3.1.0" to "3.2.0", versionChanged alone is emitted.
    name_ = information.name;
    version_ = information.version;
    isPublicRelease_ = information.isPublicRelease;
    if (nameDiffers)
        Q_EMIT nameChanged();
    if (versionDiffers)
        Q_EMIT versionChanged();
}

QString SystemProxy::formatVersionString(const QJsonObject& firmwareVersion) const {
    return firmwareVersionText(firmwareVersion);
}

} // namespace tessarine

#include "moc_systemproxy.cpp"
