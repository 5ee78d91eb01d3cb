#pragma once
// Makes the FTP client that each server file system talks through; a new one on every call.
#include "common/ftp/filesystemclient.h"

#include <QtCore/QObject>

namespace tessarine {

class VEY_EXPORT ClientFactory : public QObject, public AbstractClientFactory {
    Q_OBJECT
public:
    explicit ClientFactory(QObject* parent = nullptr);

    QSharedPointer<FileSystemClient> createFtpClient() override;
};

} // namespace tessarine
