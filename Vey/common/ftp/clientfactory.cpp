/*
 * Creates a parentless FTP client on each call, owned by the shared pointer that is returned.
 */
#include "common/ftp/clientfactory.h"

#include "common/ftp/ftpclient.h"

namespace tessarine {

ClientFactory::ClientFactory(QObject* parent) : QObject(parent) {}

QSharedPointer<FileSystemClient> ClientFactory::createFtpClient() {
    return QSharedPointer<FileSystemClient>(new FtpClient());
}

} // namespace tessarine

#include "moc_clientfactory.cpp"
