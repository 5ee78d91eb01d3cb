#pragma once
// The connected server's name and firmware version, read over HTTP each time the server link
// comes up, for the status bar.
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>

class QJsonObject;

namespace tessarine {

class Session;

class VEY_EXPORT SystemProxy : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
public:
    static const QString _apiPath;

    explicit SystemProxy(QObject* parent = nullptr);

    // Follows the session's connection provider; a null session is ignored.
    void setSession(Session* session);

    QString name() const;
    QString version() const;
    bool isPublicRelease() const;

    void setData(const QJsonObject& system);
    // "3.1.0", "3.1.0-beta2", or the tag alone for version 0.0.0; empty when a key is missing.
    QString formatVersionString(const QJsonObject& firmwareVersion) const;

Q_SIGNALS:
    void nameChanged();
    void versionChanged();

private Q_SLOTS:
    void onConnected(QString addr);
    void onDisconnected(QString addr);

private:
    Session* session_ = nullptr;
    QString name_;
    QString version_;
    bool isPublicRelease_ = false;
};

} // namespace tessarine
