// The session and the process-wide file-system provider on a real connection: the session
// connects to the loopback server on 127.0.0.1, and its server file system logs in to pure-ftpd
// on port 21 with the configured storage login. The provider and its file systems live for the
// whole process, so one session serves every test here, in order of need.
#include "common/config/configuration.h"
#include "common/files/filesystemoperations.h"
#include "common/files/recursiveremoveoperation.h"
#include "common/files/runnableoperation.h"
#include "common/filesystem/defaultfilesystemprovider.h"
#include "common/filesystem/serverfilesystem.h"
#include "common/ftp/filesystemclient.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"

#include "support/patience.h"
#include "support/command_output.h"
#include "support/session_servers_fixture.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace tessarine {
namespace {

using testing::runCommand;

std::string printed(const BaseOperation& operation) {
    QString text;
    QDebug(&text) << operation;
    if (const auto* runnable = qobject_cast<const RunnableOperation*>(&operation))
        for (const OperationError& error : runnable->errors())
            text += QLatin1Char('\n') + error.message;
    return text.toStdString();
}

bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, tessarine::testing::patienceMs(20000));
}

class SessionServerFilesTest : public testing::SessionServersTest {
protected:
    void SetUp() override {
        SessionServersTest::SetUp();
        if (IsSkipped())
            return;
        events = std::make_unique<QSignalSpy>(session_, &Session::connected);
    }

    void connectSession() {
        const qsizetype before = events->size();
        session_->connectionProvider()->connectServer({QStringLiteral("127.0.0.1")});
        ASSERT_TRUE(waitFor([&] { return events->size() > before; })) << "never connected";
    }
    static ServerFileSystem* sessionFiles() {
        return qobject_cast<ServerFileSystem*>(session_->serverFileSystem());
    }
    static std::string media() { return servers_->mediaFolder(); }

    std::unique_ptr<QSignalSpy> events;
};

TEST_F(SessionServerFilesTest, ConnectionMakesConnectsAndAnnouncesTheServerFileSystem) {
    DefaultFileSystemProvider* provider = Session::fileSystemProvider();
    ASSERT_TRUE(provider);
    QSignalSpy created(provider, &FileSystemProvider::serverFileSystemCreated);
    EXPECT_FALSE(session_->serverFileSystem());
    EXPECT_FALSE(provider->getFileSystem(QStringLiteral("server")));

    connectSession();
    ServerFileSystem* files = sessionFiles();
    ASSERT_TRUE(files);
    EXPECT_EQ(events->last().at(0).toString(), "127.0.0.1");
    EXPECT_EQ(files->server(), QUrl("ftp://127.0.0.1:21"));
    EXPECT_EQ(files->username(), "lorbanet");
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.first().at(0).value<FileSystem*>(), files);
    ASSERT_TRUE(waitFor([&] { return files->isConnectedToServer() && files->isReady(); }));

    // It reads the server's media folder as pure-ftpd serves it.
    QDir().mkpath(QString::fromStdString(media() + "/from-the-server"));
    QList<FileSystemDirectory> folders;
    ASSERT_TRUE(waitFor([&] {
        folders.clear();
        files->getDirectories(QStringLiteral("/"), folders);
        return std::any_of(folders.begin(), folders.end(), [](const FileSystemDirectory& f) {
            return f.name == QLatin1String("from-the-server");
        });
    }));

    EXPECT_EQ(provider->getConnectedServerFileSystem(QStringLiteral("127.0.0.1")), files);
    EXPECT_EQ(provider->getFileSystem(QStringLiteral("Server")), files);
    EXPECT_EQ(provider->getFileSystem(QStringLiteral("LOCAL")), provider->getLocalFileSystem());
    EXPECT_FALSE(provider->getFileSystem(QString()));
    EXPECT_FALSE(provider->getFileSystem(QStringLiteral("servers")));

    // A second connection finds the same file system and announces nothing new.
    disconnectSession();
    EXPECT_FALSE(session_->serverFileSystem());
    connectSession();
    EXPECT_EQ(sessionFiles(), files);
    EXPECT_EQ(created.size(), 1);
    EXPECT_TRUE(waitFor([&] { return files->isConnectedToServer(); }));
}

TEST_F(SessionServerFilesTest, ExistingConnectedFileSystemTakesNewLoginByReconnecting) {
    connectSession();
    ServerFileSystem* files = sessionFiles();
    ASSERT_TRUE(files);
    ASSERT_TRUE(waitFor([&] { return files->isConnectedToServer(); }));

    DefaultFileSystemProvider* provider = Session::fileSystemProvider();
    provider->getServerFileSystem(QUrl("ftp://127.0.0.1:21"), QStringLiteral("lorbanet"),
                                  QStringLiteral("wrong"));
    ASSERT_TRUE(waitFor([&] { return files->password() == QLatin1String("wrong"); }));
    provider->getServerFileSystem(QUrl("ftp://127.0.0.1:21"), QStringLiteral("lorbanet"),
                                  QStringLiteral("galvorin"));
    ASSERT_TRUE(waitFor([&] {
        return files->password() == QLatin1String("galvorin") && files->isConnectedToServer() &&
               files->isReady();
    }));
}

TEST_F(SessionServerFilesTest, IdleServerFileSystemsOtherThanTheSessionsAreDisconnected) {
    connectSession();
    ServerFileSystem* files = sessionFiles();
    ASSERT_TRUE(files);
    DefaultFileSystemProvider* provider = Session::fileSystemProvider();
    auto* elsewhere = qobject_cast<ServerFileSystem*>(provider->getServerFileSystem(
        QUrl("ftp://localhost:21"), QStringLiteral("lorbanet"), QStringLiteral("galvorin")));
    ASSERT_TRUE(elsewhere);
    elsewhere->connectToServer();
    ASSERT_TRUE(
        waitFor([&] { return elsewhere->isConnectedToServer() && files->isConnectedToServer(); }));

    // Any change of the operations list sweeps the idle ones.
    const QString local = QString::fromStdString(folder_->file("made-locally"));
    ASSERT_TRUE(
        Session::fileSystemOperations()->createDirectory(provider->getLocalFileSystem(), local));
    EXPECT_TRUE(waitFor([&] { return !elsewhere->isConnectedToServer(); }));
    EXPECT_TRUE(files->isConnectedToServer());
    // Connecting the session to another host does not bring it back; its own host does.
    EXPECT_FALSE(provider->getConnectedServerFileSystem(QStringLiteral("localhost")));
}

TEST_F(SessionServerFilesTest, FolderTreeGoesToTheServerAndBackThroughTheQueue) {
    connectSession();
    ServerFileSystem* files = sessionFiles();
    ASSERT_TRUE(files);
    ASSERT_TRUE(waitFor([&] { return files->isConnectedToServer() && files->isReady(); }));
    FileSystemOperations* queue = Session::fileSystemOperations();
    FileSystem* disk = Session::fileSystemProvider()->getLocalFileSystem();

    const std::string tree = folder_->file("tree");
    for (const char* path : {"a.mov", "show/b.mov", "show/stills/c.png", "show/empty/"}) {
        const QString full = QString::fromStdString(tree + "/" + path);
        QDir().mkpath(QFileInfo(full).path());
        if (!full.endsWith(QLatin1Char('/'))) {
            QFile file(full);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("bytes of ") + path);
        }
    }
    const OperationPtr upload =
        queue->copy(disk, QString::fromStdString(tree), files, QStringLiteral("/"));
    ASSERT_TRUE(upload);
    ASSERT_TRUE(waitFor([&] { return upload->hasFinished() && !upload->isRunning(); }));
    ASSERT_EQ(qobject_cast<RunnableOperation*>(upload.data())->state(), RunnableOperation::Passed)
        << printed(*upload);
    EXPECT_EQ(runCommand("diff -r '" + tree + "' '" + media() + "/tree'").status, 0);

    // The server's items are known by type once a listing has shown them; its listings name
    // folders with a final "/".
    ASSERT_TRUE(waitFor([&] {
        QList<FileSystemDirectory> folders;
        files->getDirectories(QStringLiteral("/"), folders);
        return files->getType(QStringLiteral("/tree/")) == FileSystem::Directory;
    }));
    const std::string back = folder_->file("back");
    QDir().mkpath(QString::fromStdString(back));
    const OperationPtr download =
        queue->copy(files, QStringLiteral("/tree/"), disk, QString::fromStdString(back));
    ASSERT_TRUE(download);
    ASSERT_TRUE(waitFor([&] { return download->hasFinished() && !download->isRunning(); }));
    EXPECT_EQ(runCommand("diff -r '" + tree + "' '" + back + "/tree'").status, 0);

    const OperationPtr removal = queue->remove(files, QStringLiteral("/tree/"));
    // A server folder is emptied entry by entry, not removed as one request.
    EXPECT_TRUE(removal && qobject_cast<RecursiveRemoveOperation*>(removal.data()));
    ASSERT_TRUE(removal);
    ASSERT_TRUE(waitFor([&] { return removal->hasFinished() && !removal->isRunning(); }));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(media() + "/tree")));
    // The queue ran them in order, each after the one before.
    EXPECT_LE(upload->stopTime(), download->startTime());
    EXPECT_LE(download->stopTime(), removal->startTime());
}

// The titles of the notifications made so far, oldest first.
QStringList notificationTitles() {
    QStringList titles;
    for (const QSharedPointer<Notification>& notification :
         NotificationManagerImpl::instance()->notifications())
        titles << notification->title();
    return titles;
}

// Last of the file: it stops the suite's FTP server.
TEST_F(SessionServerFilesTest, AStorageThatFailsIsToldOnceForEachConnection) {
    NotificationManagerImpl* notifications = NotificationManagerImpl::instance();
    ASSERT_TRUE(notifications);
    const QString refused = QStringLiteral("Server storage login refused");
    const QString unreachable = QStringLiteral("Server storage unreachable");

    // A login the storage refuses.
    connectSession();
    ServerFileSystem* files = sessionFiles();
    ASSERT_TRUE(files);
    ASSERT_TRUE(waitFor([&] { return files->isConnectedToServer(); }));
    notifications->clear();
    QSignalSpy failures(files->client().data(), &FileSystemClient::connectionFailed);
    DefaultFileSystemProvider* provider = Session::fileSystemProvider();
    provider->getServerFileSystem(QUrl("ftp://127.0.0.1:21"), QStringLiteral("lorbanet"),
                                  QStringLiteral("wrong"));
    ASSERT_TRUE(waitFor([&] { return notificationTitles().contains(refused); }))
        << notificationTitles().join(", ").toStdString();
    // The client keeps trying; each refusal after the first is not told again. pure-ftpd holds
    // back its answer to a wrong password for a while, longer each time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures.size() >= 2; },
                                tessarine::testing::patienceMs(120000)));
    EXPECT_EQ(notificationTitles(), QStringList{refused});
    EXPECT_TRUE(failures.first().at(0).toBool()) << "reported as not reached";
    provider->getServerFileSystem(QUrl("ftp://127.0.0.1:21"), QStringLiteral("lorbanet"),
                                  QStringLiteral("galvorin"));
    ASSERT_TRUE(waitFor([&] { return files->isConnectedToServer(); }));
    disconnectSession();
    // Its storage session ends too: pure-ftpd's session processes outlive the server.
    files->disconnectServer();
    ASSERT_TRUE(waitFor([&] { return !files->isConnectedToServer() && !files->isLoading(); }));

    // No FTP server at all, as where pure-ftpd could not be started beside the server.
    ASSERT_EQ(servers_->ftp().stop(), 0);
    notifications->clear();
    failures.clear();
    connectSession();
    ASSERT_TRUE(waitFor([&] { return notificationTitles().contains(unreachable); }))
        << notificationTitles().join(", ").toStdString();
    ASSERT_TRUE(waitFor([&] { return failures.size() >= 2; }));
    EXPECT_EQ(notificationTitles(), QStringList{unreachable});
    EXPECT_FALSE(failures.first().at(0).toBool()) << "reported as a refused login";
    const QString details = notifications->notifications().first()->details();
    EXPECT_TRUE(details.contains(QStringLiteral("127.0.0.1")) && details.contains("21"))
        << details.toStdString();

    // A new connection of the session is a new cause.
    disconnectSession();
    connectSession();
    EXPECT_TRUE(waitFor([&] { return notificationTitles().size() == 2; }))
        << notificationTitles().join(", ").toStdString();
    EXPECT_EQ(notificationTitles().value(1), unreachable);
}

} // namespace
} // namespace tessarine
