// The server file system's listings: answered from the cache that the FTP client fills, fresh
// for five seconds, the paths whose listing failed, the credentials, and a file system for an
// address it cannot serve.
#include "common/filesystem/serverfilesystem.h"
#include "common/files/modifyoperation.h"
#include "framework/qt_message_capture.h"
#include "server_fs_fixture.h"
#include "support/patience.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMetaProperty>
#include <QtCore/QTimer>

#include <csignal>

namespace tessarine {
namespace {

using test::directoryPaths;
using test::fileNames;
using test::waitUntil;

class ServerListing : public test::ServerFileSystemTest {
protected:
    ServerListing() {
        std::filesystem::create_directories(server.media("sub/deeper"));
        for (const char* name : {"clip.mov", ".hidden.mov", "notes.txt", "LOUD.WAV", "sub/a.mp4"})
            test::writeText(server.media(name), std::string("bytes of ") + name);
        server.give("");
    }
};

TEST_F(ServerListing, AnswersFalseThenTheFilteredEntriesOnceTheListingArrives) {
    ASSERT_TRUE(connectServer());
    QSignalSpy listed(fs.client().data(), &FileSystemClient::listFinished);
    QSignalSpy changed(&fs, &FileSystem::directoryChanged);
    QList<FileSystemDirectory> directories;
    EXPECT_FALSE(fs.getDirectories(QStringLiteral("/sub"), directories));
    EXPECT_TRUE(fs.isLoading());
    // Pending: the cache answers with nothing but the way up, and asks nobody again.
    EXPECT_TRUE(fs.getDirectories(QStringLiteral("/sub"), directories));
    EXPECT_EQ(directoryPaths(directories), QStringList{".. /sub/../"});
    ASSERT_TRUE(waitUntil([&] { return changed.size() == 1 && !fs.isLoading(); }));
    EXPECT_EQ(listed.size(), 1);
    const auto directory = changed.first().first().value<FileSystemDirectory>();
    EXPECT_EQ(directory.name, QStringLiteral("sub"));
    EXPECT_EQ(directory.fullPath, QStringLiteral("/sub/"));
    ASSERT_TRUE(fs.getDirectories(QStringLiteral("/sub"), directories));
    EXPECT_EQ(directoryPaths(directories), QStringList({".. /sub/../", "deeper /sub/deeper/"}));
    QList<FileSystemFile> files;
    ASSERT_TRUE(fs.getFiles(QStringLiteral("/sub"), files));
    ASSERT_EQ(fileNames(files), QStringList{"a.mp4"});
    EXPECT_EQ(files.first().directory.fullPath, QStringLiteral("/sub/"));
    EXPECT_EQ(files.first().sizeBytes, qint64(std::string("bytes of sub/a.mp4").size()));

    // The root: hidden entries and files that are no media are left out, no way up.
    EXPECT_EQ(directoryPaths(this->directories(QStringLiteral("/"))), QStringList{"sub /sub/"});
    QStringList rootFiles = fileNames(this->files(QStringLiteral("/")));
    rootFiles.sort();
    EXPECT_EQ(rootFiles, QStringList({"LOUD.WAV", "clip.mov"}));
    EXPECT_EQ(listed.size(), 2);
}

TEST_F(ServerListing, TypesAndSizesComeFromTheListingOfTheParent) {
    ASSERT_TRUE(connectServer());
    EXPECT_EQ(fs.getType(QStringLiteral("/")), FileSystem::Directory);
    EXPECT_EQ(fs.getType(QStringLiteral("/clip.mov")), FileSystem::Unknown);
    files(QStringLiteral("/"));
    EXPECT_EQ(fs.getType(QStringLiteral("/clip.mov")), FileSystem::File);
    EXPECT_EQ(fs.getType(QStringLiteral("/sub/")), FileSystem::Directory);
    EXPECT_EQ(fs.getType(QStringLiteral("/sub/./")), FileSystem::Directory);
    EXPECT_EQ(fs.getType(QStringLiteral("/./clip.mov")), FileSystem::File);
    // Normalising keeps the final "/": a folder is named with it.
    EXPECT_EQ(fs.getType(QStringLiteral("/sub")), FileSystem::Unknown);
    // Left out of the cache, so unknown.
    EXPECT_EQ(fs.getType(QStringLiteral("/notes.txt")), FileSystem::Unknown);
    EXPECT_EQ(fs.getType(QStringLiteral("/sub/a.mp4")), FileSystem::Unknown);
    EXPECT_TRUE(fs.isValidDirectoryPath(QStringLiteral("/sub/")));
    EXPECT_TRUE(fs.isValidDirectoryPath(QStringLiteral("/never/listed")));
    EXPECT_FALSE(fs.isValidDirectoryPath(QStringLiteral("relative")));
}

TEST_F(ServerListing, DirectoryPathsAreCachedExactlyAsAsked) {
    ASSERT_TRUE(connectServer());
    QSignalSpy listed(fs.client().data(), &FileSystemClient::listFinished);
    EXPECT_EQ(fileNames(files(QStringLiteral("/sub"))), QStringList{"a.mp4"});
    EXPECT_EQ(listed.size(), 1);
    // "/sub/" is a key of its own: it is asked of the server again.
    EXPECT_EQ(fileNames(files(QStringLiteral("/sub/"))), QStringList{"a.mp4"});
    EXPECT_EQ(listed.size(), 2);
}

TEST_F(ServerListing, ListingsRefreshOnceOlderThanFiveSeconds) {
    ASSERT_TRUE(connectServer());
    QSignalSpy listed(fs.client().data(), &FileSystemClient::listFinished);
    EXPECT_EQ(fileNames(files(QStringLiteral("/sub"))), QStringList{"a.mp4"});
    test::writeText(server.media("sub/b.mov"), "new");
    server.give("sub/b.mov");
    QList<FileSystemFile> result;
    for (qint64 step : {0, 3000, 2999}) {
        advanceClock(step);
        ASSERT_TRUE(fs.getFiles(QStringLiteral("/sub"), result));
        EXPECT_FALSE(fs.isLoading()) << "asked again after " << step << " ms";
        EXPECT_EQ(fileNames(result), QStringList{"a.mp4"});
    }
    EXPECT_EQ(listed.size(), 1);
    // Six whole seconds after the answer the listing is stale: asked again, the old entries
    // answer meanwhile.
    advanceClock(1);
    ASSERT_TRUE(fs.getFiles(QStringLiteral("/sub"), result));
    EXPECT_TRUE(fs.isLoading());
    EXPECT_EQ(fileNames(result), QStringList{"a.mp4"});
    ASSERT_TRUE(waitUntil([&] { return listed.size() == 2 && !fs.isLoading(); }));
    ASSERT_TRUE(fs.getFiles(QStringLiteral("/sub"), result));
    QStringList names = fileNames(result);
    names.sort();
    EXPECT_EQ(names, QStringList({"a.mp4", "b.mov"}));
}

TEST_F(ServerListing, WhileLoadingOnlyTheCacheAnswers) {
    ASSERT_TRUE(connectServer());
    files(QStringLiteral("/"));
    QList<FileSystemFile> result;
    // The client is busy with another listing: nothing more is asked.
    ASSERT_FALSE(fs.getFiles(QStringLiteral("/sub"), result));
    ASSERT_TRUE(fs.isLoading());
    advanceClock(60000);
    EXPECT_TRUE(fs.getFiles(QStringLiteral("/"), result));
    EXPECT_FALSE(fs.getFiles(QStringLiteral("/sub/deeper"), result));
    ASSERT_TRUE(waitUntil([&] { return !fs.isLoading(); }));
}

TEST_F(ServerListing, DisconnectedItAnswersNothingAndTheCacheAnswersAgainAfterReconnecting) {
    ASSERT_TRUE(connectServer());
    files(QStringLiteral("/sub"));
    QSignalSpy ready(&fs, &FileSystem::isReadyChanged);
    ASSERT_TRUE(fs.disconnectServer());
    ASSERT_TRUE(waitUntil([&] { return ready.size() == 1; }));
    EXPECT_FALSE(ready.first().first().toBool());
    EXPECT_FALSE(fs.isReady());
    QList<FileSystemFile> result;
    EXPECT_FALSE(fs.getFiles(QStringLiteral("/sub"), result));
    QList<FileSystemDirectory> directories;
    EXPECT_FALSE(fs.getDirectories(QStringLiteral("/sub"), directories));
    ASSERT_TRUE(connectServer());
    ASSERT_TRUE(waitUntil([&] { return ready.size() == 2; }));
    EXPECT_TRUE(fs.isReady());
    EXPECT_TRUE(fs.getFiles(QStringLiteral("/sub"), result));
    EXPECT_EQ(fileNames(result), QStringList{"a.mp4"});
}

// A path whose listing failed, asked by someone else of the client while the cache knew
// nothing of it, is invalid; the folder may appear later (made meanwhile, or back after an
// outage). Each row makes it known again in its own way.
struct RevivalCase {
    const char* name;
    std::function<void(test::ServerFileSystemTest&, ServerFileSystem&)> revive;
};

class InvalidPathRevival : public ServerListing,
                           public ::testing::WithParamInterface<RevivalCase> {};

TEST_P(InvalidPathRevival, AFolderMadeAfterAFailedListingBecomesBrowsable) {
    ASSERT_TRUE(connectServer());
    QSignalSpy invalid(&fs, &FileSystem::invalidDirectoryPathRequest);
    ASSERT_TRUE(fs.client()->list(QStringLiteral("/later")));
    ASSERT_TRUE(waitUntil([&] { return invalid.size() == 1 && !fs.isLoading(); }));
    EXPECT_FALSE(fs.isValidDirectoryPath(QStringLiteral("/later")));
    QList<FileSystemDirectory> directories;
    EXPECT_FALSE(fs.getDirectories(QStringLiteral("/later"), directories));
    EXPECT_FALSE(fs.isLoading()) << "an invalid path is not asked of the server";

    std::filesystem::create_directories(server.media("later"));
    test::writeText(server.media("later/late.mov"), "late");
    server.give("later");
    GetParam().revive(*this, fs);
    EXPECT_TRUE(fs.isValidDirectoryPath(QStringLiteral("/later")));
    EXPECT_EQ(fileNames(files(QStringLiteral("/later"))), QStringList{"late.mov"});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, InvalidPathRevival,
    ::testing::Values(RevivalCase{"FreshnessWindowPassed",
                                  [](test::ServerFileSystemTest& test, ServerFileSystem&) {
                                      test.advanceClock(6000);
                                  }},
                      RevivalCase{"Reconnected",
                                  [](test::ServerFileSystemTest& test, ServerFileSystem& fs) {
                                      ASSERT_TRUE(fs.disconnectServer());
                                      ASSERT_TRUE(
                                          waitUntil([&] { return !fs.isConnectedToServer(); }));
                                      ASSERT_TRUE(test.connectServer());
                                  }},
                      RevivalCase{"ListedSuccessfully",
                                  [](test::ServerFileSystemTest&, ServerFileSystem& fs) {
                                      QSignalSpy changed(&fs, &FileSystem::directoryChanged);
                                      ASSERT_TRUE(fs.client()->list(QStringLiteral("/later")));
                                      ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty(); }));
                                      ASSERT_TRUE(waitUntil([&] { return !fs.isLoading(); }));
                                  }}),
    [](const ::testing::TestParamInfo<RevivalCase>& info) { return info.param.name; });

TEST_F(ServerListing, AFailedListingOfAPathItAskedForKeepsItValid) {
    ASSERT_TRUE(connectServer());
    QSignalSpy invalid(&fs, &FileSystem::invalidDirectoryPathRequest);
    test::QtMessageCapture capture;
    QList<FileSystemFile> result;
    EXPECT_FALSE(fs.getFiles(QStringLiteral("/missing"), result));
    ASSERT_TRUE(waitUntil([&] { return invalid.size() == 1 && !fs.isLoading(); }));
    EXPECT_TRUE(capture.contains(
        "Received invalid directory listing for a path that was requested earlier:"));
    EXPECT_TRUE(fs.isValidDirectoryPath(QStringLiteral("/missing")));
    EXPECT_TRUE(fs.getFiles(QStringLiteral("/missing"), result));
    EXPECT_TRUE(result.isEmpty());
}

TEST_F(ServerListing, UsernameChangesOnceAndNeverWhileConnected) {
    QSignalSpy changed(&fs, &ServerFileSystem::usernameChanged);
    EXPECT_TRUE(fs.setUsername(QStringLiteral("someone")));
    EXPECT_FALSE(fs.setUsername(QStringLiteral("someone")));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(fs.username(), QStringLiteral("someone"));
    EXPECT_TRUE(fs.setUsername(QString::fromLatin1(test::kFtpUser)));
    ASSERT_TRUE(connectServer());
    EXPECT_FALSE(fs.setUsername(QStringLiteral("other")));
    EXPECT_FALSE(fs.setPassword(QStringLiteral("other")));
    EXPECT_EQ(fs.password(), QString::fromLatin1(test::kFtpPassword));
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(ServerListing, ThePasswordIsNoPropertyAndNeverLogged) {
    const QMetaObject* meta = fs.metaObject();
    EXPECT_EQ(meta->indexOfProperty("password"), -1);
    EXPECT_EQ(meta->indexOfMethod("setPassword(QString)"), -1);
    EXPECT_NE(meta->indexOfProperty("username"), -1);
    for (int i = 0; i < meta->propertyCount(); ++i)
        EXPECT_NE(meta->property(i).read(&fs).toString(), QString::fromLatin1(test::kFtpPassword))
            << meta->property(i).name();

    test::QtMessageCapture capture;
    fs.setPassword(QStringLiteral("galvorin-but-wrong"));
    fs.setPassword(QString::fromLatin1(test::kFtpPassword));
    ASSERT_TRUE(connectServer());
    files(QStringLiteral("/"));
    test::FtpClientFactory factory;
    ServerFileSystem elsewhere(QUrl(QStringLiteral("sftp://lorbanet:s3cr3t-in-url@127.0.0.1/")),
                               &factory);
    ASSERT_FALSE(capture.messages().empty());
    for (const auto& message : capture.messages()) {
        EXPECT_FALSE(message.text.contains(QString::fromLatin1(test::kFtpPassword)))
            << message.text.toStdString();
        EXPECT_FALSE(message.text.contains(QStringLiteral("s3cr3t"))) << message.text.toStdString();
    }
}

TEST(ServerAddress, AnAddressThatIsNotFtpGivesAFileSystemThatRefusesEveryRequest) {
    test::QtMessageCapture capture;
    test::FtpClientFactory factory;
    ServerFileSystem fs(QUrl(QStringLiteral("http://127.0.0.1:8080/")), &factory);
    EXPECT_EQ(capture.count(QtCriticalMsg, QStringLiteral("Failed to create a client for address")),
              1);
    EXPECT_TRUE(fs.client().isNull());
    EXPECT_FALSE(fs.connectToServer());
    EXPECT_FALSE(fs.isConnectedToServer());
    EXPECT_FALSE(fs.isReady());
    EXPECT_FALSE(fs.isLoading());
    EXPECT_FALSE(fs.setUsername(QStringLiteral("someone")));
    EXPECT_TRUE(fs.username().isEmpty());
    QList<FileSystemFile> files;
    EXPECT_FALSE(fs.getFiles(QStringLiteral("/"), files));
    EXPECT_EQ(fs.getType(QStringLiteral("/a.mov")), FileSystem::Unknown);

    // An operation on it fails at once.
    auto removal =
        QSharedPointer<ModifyOperation>::create(FileSystemTarget{&fs, QStringLiteral("/a.mov")},
                                                ModifyOperation::Remove, ModifyOperation::File);
    removal->run();
    EXPECT_EQ(removal->state(), RunnableOperation::Failed);

    // No factory at all is the same.
    ServerFileSystem none(QUrl(QStringLiteral("ftp://127.0.0.1/")), nullptr);
    EXPECT_FALSE(none.connectToServer());
}

TEST(ServerAddress, PrintsTheHostInItsDebugForm) {
    test::FtpClientFactory factory;
    ServerFileSystem fs(QUrl(QStringLiteral("ftp://192.0.2.10:21")), &factory);
    QString text;
    {
        QDebug debug(&text);
        debug.nospace();
        fs.print(debug);
    }
    EXPECT_EQ(text, QStringLiteral("SERVER_FS[\"192.0.2.10\"]"));
}

// vsftpd answers the listing of a missing folder as an empty one: the path is cached as an
// empty folder and never becomes invalid.
TEST(ServerOnVsftpd, AMissingFolderIsListedAsEmptyAndStaysValid) {
    if (test::Vsftpd::program().empty())
        GTEST_SKIP() << "vsftpd is not installed";
    test::Vsftpd server;
    ASSERT_TRUE(server.ready());
    test::FtpClientFactory factory;
    ServerFileSystem fs(QUrl(QStringLiteral("ftp://127.0.0.1:%1").arg(server.port())), &factory);
    fs.setUsername(QStringLiteral("anonymous"));
    fs.setPassword(QStringLiteral("x"));
    ASSERT_TRUE(fs.connectToServer());
    ASSERT_TRUE(waitUntil([&] { return fs.isConnectedToServer() && !fs.isLoading(); }));
    QSignalSpy invalid(&fs, &FileSystem::invalidDirectoryPathRequest);
    QSignalSpy changed(&fs, &FileSystem::directoryChanged);
    ASSERT_TRUE(fs.client()->list(QStringLiteral("/media/missing")));
    ASSERT_TRUE(waitUntil([&] { return changed.size() == 1 && !fs.isLoading(); }));
    EXPECT_TRUE(invalid.isEmpty());
    EXPECT_TRUE(fs.isValidDirectoryPath(QStringLiteral("/media/missing")));
    QList<FileSystemDirectory> directories;
    ASSERT_TRUE(fs.getDirectories(QStringLiteral("/media/missing"), directories));
    EXPECT_EQ(directoryPaths(directories), QStringList{".. /media/missing/../"});
    fs.disconnectServer();
}

TEST_F(ServerListing, TheGuiThreadNeverWaitsWhileTheServerIsStopped) {
    test::PythonPeer proxy("recording_ftp_proxy.py", {std::to_string(server.port())});
    test::FtpClientFactory factory;
    ServerFileSystem proxied(QUrl(QStringLiteral("ftp://127.0.0.1:%1").arg(proxy.port())),
                             &factory);
    proxied.setUsername(QString::fromLatin1(test::kFtpUser));
    proxied.setPassword(QString::fromLatin1(test::kFtpPassword));
    ASSERT_TRUE(proxied.connectToServer());
    ASSERT_TRUE(waitUntil([&] { return proxied.isConnectedToServer() && !proxied.isLoading(); }));
    ::kill(proxy.pid(), SIGSTOP);
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    int ticks = 0;
    QTimer ping;
    QObject::connect(&ping, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.restart());
        ++ticks;
        QList<FileSystemFile> result;
        QList<FileSystemDirectory> directories;
        proxied.getFiles(QStringLiteral("/"), result);
        proxied.getDirectories(QStringLiteral("/sub"), directories);
        proxied.getType(QStringLiteral("/clip.mov"));
        proxied.isValidDirectoryPath(QStringLiteral("/sub/"));
    });
    sinceTick.start();
    ping.start(16);
    EXPECT_TRUE(waitUntil([&] { return ticks >= 60; }));
    ping.stop();
    EXPECT_TRUE(proxied.isLoading());
    ::kill(proxy.pid(), SIGCONT);
    ASSERT_TRUE(waitUntil([&] { return !proxied.isLoading(); }));
    // A generous bound, grown with the load (a loaded machine leaves the thread without a CPU
    // for a while): a stall on the network would last until the proxy came back.
    EXPECT_LT(longest, tessarine::testing::patienceMs(500));
    proxied.disconnectServer();
}

} // namespace
} // namespace tessarine
