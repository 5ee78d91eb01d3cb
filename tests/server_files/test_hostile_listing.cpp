// A folder download from a scripted FTP peer whose listings name entries that would lead out of
// the destination ("x/../../target.mov", "../target.mov", ".." and deeper ones in a sub-folder):
// the transfer never writes outside the chosen folder, and a file beside it stays as it was.
// (The FTP client already leaves such names out of a listing; the transfer checks again, see
// tests/files/test_directory_transfer.cpp.)
#include "common/filesystem/localfilesystem.h"
#include "common/filesystem/serverfilesystem.h"
#include "common/files/directorytransferoperation.h"
#include "common/files/operationfactory.h"
#include "server_fs_fixture.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>

namespace tessarine {
namespace {

using test::waitUntil;

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(HostileListing, DownloadNeverWritesOutsideTheDestination) {
    test::PythonPeer peer("scripted_ftp_peer.py", {"hostile_tree"});
    ASSERT_NE(peer.port(), 0);
    test::FtpClientFactory clients;
    ServerFileSystem server(QUrl(QStringLiteral("ftp://127.0.0.1:%1").arg(peer.port())), &clients);
    server.setUsername(QStringLiteral("someone"));
    server.setPassword(QStringLiteral("secret"));
    ASSERT_TRUE(server.connectToServer());
    ASSERT_TRUE(waitUntil([&] { return server.isConnectedToServer() && server.isReady(); }));
    ASSERT_TRUE(waitUntil([&] {
        QList<FileSystemDirectory> folders;
        server.getDirectories(QStringLiteral("/"), folders);
        return server.getType(QStringLiteral("/show/")) == FileSystem::Directory;
    }));

    // root/target.mov is what the escaping names aim at: two levels above root/inner/dest/show.
    testing::TempDir dir;
    const QString root = QString::fromStdString(dir.file("root"));
    const QString destination = root + QStringLiteral("/inner/dest");
    QDir().mkpath(destination);
    {
        QFile target(root + QStringLiteral("/target.mov"));
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("KEEP");
    }
    {
        QFile sibling(root + QStringLiteral("/inner/target.mov"));
        ASSERT_TRUE(sibling.open(QIODevice::WriteOnly));
        sibling.write("KEEP");
    }

    LocalFileSystem disk;
    OperationFactory factory;
    const auto operation =
        factory.createCopyOperation({&server, QStringLiteral("/show/")}, {&disk, destination})
            .objectCast<DirectoryTransferOperation>();
    ASSERT_TRUE(operation);
    operation->run();
    ASSERT_TRUE(waitUntil([&] { return operation->hasFinished(); }, 60000));

    EXPECT_EQ(contentOf(root + QStringLiteral("/target.mov")), "KEEP");
    EXPECT_EQ(contentOf(root + QStringLiteral("/inner/target.mov")), "KEEP");
    // Every file below root is one of the two kept, or lies under the destination and holds
    // no escaping entry's bytes.
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path == root + QStringLiteral("/target.mov") ||
            path == root + QStringLiteral("/inner/target.mov"))
            continue;
        EXPECT_TRUE(path.startsWith(destination + QLatin1Char('/'))) << path.toStdString();
        EXPECT_NE(contentOf(path), "EVIL") << path.toStdString();
    }
    // The well-named entries came; nothing under a refused name.
    EXPECT_EQ(contentOf(destination + QStringLiteral("/show/good.mov")), "good");
    EXPECT_EQ(contentOf(destination + QStringLiteral("/show/sub/inner.mov")), "inne");
    EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral("/show/x")));
}

} // namespace
} // namespace tessarine
