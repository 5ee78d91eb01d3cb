#pragma once
// Test helpers: a server file system on a real FTP server (pure-ftpd serving a temporary media
// folder), a clock the test moves by hand, what the file system announced, and lftp's view of
// the server.
#include "common/filesystem/serverfilesystem.h"
#include "common/ftp/ftpclient.h"
#include "files/wait_until.h"
#include "ftp/ftp_peers.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtTest/QSignalSpy>

#include <memory>

namespace tessarine::test {

class FtpClientFactory : public AbstractClientFactory {
public:
    QSharedPointer<FileSystemClient> createFtpClient() override {
        return QSharedPointer<FtpClient>::create();
    }
};

// The names lftp lists in a folder of the server, sorted, folders with a final "/".
inline QStringList lftpNames(uint16_t port, const std::string& folder,
                             const std::string& user = kFtpUser,
                             const std::string& password = kFtpPassword) {
    const std::string command = "lftp -u '" + user + "," + password + "' -p " +
                                std::to_string(port) +
                                " -e 'set net:max-retries 1; set ftp:passive-mode on; cls -1F \"" +
                                folder + "\"; bye' 127.0.0.1 2>&1";
    const auto result = testing::runCommand(command);
    QStringList names;
    for (const QString& line :
         QString::fromStdString(result.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString name = line.trimmed();
        // cls prints what it was given before each name.
        const QString prefix = QString::fromStdString(folder);
        if (name.startsWith(prefix) && prefix != QLatin1String("/"))
            name = name.mid(prefix.size());
        else if (name.startsWith(QLatin1Char('/')))
            name = name.mid(1);
        if (name.startsWith(QLatin1Char('/')))
            name = name.mid(1);
        names << name;
    }
    names.sort();
    return names;
}

inline QStringList directoryPaths(const QList<FileSystemDirectory>& directories) {
    QStringList paths;
    for (const FileSystemDirectory& directory : directories)
        paths << directory.name + QLatin1Char(' ') + directory.fullPath;
    return paths;
}

inline QStringList fileNames(const QList<FileSystemFile>& files) {
    QStringList names;
    for (const FileSystemFile& file : files)
        names << file.name;
    return names;
}

// A server file system logged in to pure-ftpd, with a clock of the test's own.
class ServerFileSystemTest : public ::testing::Test {
public:
    // serverArguments go to the server's script (a storage size, say).
    explicit ServerFileSystemTest(std::vector<std::string> serverArguments = {})
        : server(0, std::move(serverArguments)) {
        fs.setClock([this] { return clockNow; });
        fs.setUsername(QString::fromLatin1(kFtpUser));
        fs.setPassword(QString::fromLatin1(kFtpPassword));
    }
    ~ServerFileSystemTest() override { fs.disconnectServer(); }

    bool connectServer() {
        return fs.connectToServer() && waitUntil([&] { return fs.isConnectedToServer(); }) &&
               waitUntil([&] { return !fs.isLoading(); });
    }

    // The files of a folder, once the listing that the asking started (if any) has come.
    QList<FileSystemFile> files(const QString& path) {
        QList<FileSystemFile> result;
        awaitAnswer([&] { return fs.getFiles(path, result); });
        return result;
    }
    QList<FileSystemDirectory> directories(const QString& path) {
        QList<FileSystemDirectory> result;
        awaitAnswer([&] { return fs.getDirectories(path, result); });
        return result;
    }

    void advanceClock(qint64 milliseconds) { clockNow = clockNow.addMSecs(milliseconds); }

    PureFtpd server;
    FtpClientFactory factory;
    QDateTime clockNow = QDateTime::currentDateTime();
    ServerFileSystem fs{server.url(), &factory};

private:
    template <typename Ask>
    void awaitAnswer(Ask ask) {
        QSignalSpy changed(&fs, &FileSystem::directoryChanged);
        QSignalSpy invalid(&fs, &FileSystem::invalidDirectoryPathRequest);
        ask();
        // A request went out: the client is busy until its answer.
        if (fs.isLoading()) {
            EXPECT_TRUE(waitUntil(
                [&] { return (!changed.isEmpty() || !invalid.isEmpty()) && !fs.isLoading(); }));
            ask();
        }
    }
};

} // namespace tessarine::test
