// The files, directory and operations models and the progression observer on the session's
// real server file system: the session connects to the loopback server on 127.0.0.1 and its
// server file system logs in to pure-ftpd on port 21, which serves the server's media folder.
// The provider, its file systems and the operations queue live for the whole process, as in
// the program, so one session serves every test here.
#include "common/files/directorymodel.h"
#include "common/files/filesmodel.h"
#include "common/files/filesystemoperations.h"
#include "common/files/operationsmodel.h"
#include "common/files/progressionobserver.h"
#include "common/files/runnableoperation.h"
#include "common/filesystem/defaultfilesystemprovider.h"
#include "common/filesystem/serverfilesystem.h"
#include "common/media/mediadataaggregator.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/shell/qmlthumbnailprovider.h"

#include "glimvane/media/media_metadata.h"

#include "files_models/model_names.h"
#include "support/session_servers_fixture.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtGui/QPixmap>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace tessarine {
namespace {

using test::columnTexts;
using test::fetchAll;

constexpr auto kFatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, tessarine::testing::patienceMs(30000));
}

void writeFile(const QString& path, qint64 size) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

class ServerFilesModelsTest : public testing::SessionServersTest {
protected:
    static ServerFileSystem* connectSession() {
        if (!session_->isConnected()) {
            QSignalSpy connected(session_, &Session::connected);
            session_->connectionProvider()->connectServer({QStringLiteral("127.0.0.1")});
            EXPECT_TRUE(waitFor([&] { return !connected.isEmpty(); })) << "never connected";
        }
        auto* files = qobject_cast<ServerFileSystem*>(session_->serverFileSystem());
        EXPECT_TRUE(files);
        if (files)
            EXPECT_TRUE(waitFor([&] { return files->isConnectedToServer() && files->isReady(); }));
        return files;
    }
    // The server's media folder as the loopback server and pure-ftpd see it.
    static QString media(const QString& path = QString()) {
        return QString::fromStdString(servers_->mediaFolder()) + path;
    }
    static QString local(const char* name) {
        return QString::fromStdString(folder_->file("local")) + QLatin1Char('/') +
               QString::fromLatin1(name);
    }
    static void waitUntilFinished(const OperationPtr& operation) {
        ASSERT_TRUE(operation);
        ASSERT_TRUE(waitFor([&] { return operation->hasFinished(); }));
    }
    static RunnableOperation::OperationState stateOf(const OperationPtr& operation) {
        return qobject_cast<RunnableOperation*>(operation.data())->state();
    }
};

TEST_F(ServerFilesModelsTest, ServerFolderListsWithSizesAndMetadataAndAnInvalidPathReverts) {
    for (const char* name : {"one", "two", "three"})
        QDir().mkpath(media("/browse/") + QString::fromLatin1(name));
    for (int i = 1; i <= 12; ++i)
        writeFile(media(QStringLiteral("/browse/clip%1.mov").arg(i, 2, 10, QLatin1Char('0'))),
                  i == 1 ? 1536 : 100 * i);
    ServerFileSystem* files = connectSession();
    ASSERT_TRUE(files);

    FilesModel model(files, QStringLiteral("/browse"));
    QAbstractItemModelTester tester(&model, kFatal);
    EXPECT_EQ(model.directoryPath(), "/browse/");
    // The listing is fetched from the server, then announced.
    ASSERT_TRUE(waitFor([&] { return model.canFetchMore(QModelIndex()); }));
    // "..", three folders and twelve clips.
    EXPECT_EQ(fetchAll(model), QList<int>({10, 6}));
    const QStringList names = columnTexts(model, FilesModel::NameRole);
    EXPECT_EQ(names.first(), "..");
    EXPECT_EQ(QSet<QString>(names.begin() + 1, names.begin() + 4),
              QSet<QString>({"one", "two", "three"}));
    const int first = static_cast<int>(names.indexOf("clip01.mov"));
    ASSERT_EQ(first, 4);
    const QModelIndex clip = model.index(first, 0);
    EXPECT_EQ(model.data(clip, FilesModel::SizeRole).toString(), "1.50 KiB");
    EXPECT_EQ(model.data(clip, FilesModel::AbsolutePathRole).toString(), "/browse/clip01.mov");
    EXPECT_EQ(model.data(clip, FilesModel::NumberRole).toInt(), 1);
    EXPECT_EQ(model.data(model.index(1, 0), FilesModel::AbsolutePathRole)
                  .toString()
                  .startsWith("/browse/"),
              true);
    EXPECT_EQ(model.data(clip, FilesModel::MediaStateRole).toUInt(), 9u);
    EXPECT_EQ(model.data(clip, FilesModel::VideoCodecRole).toString(), "");

    // A folder the server has not listed is taken, then given back once the server says it is
    // missing.
    QSignalSpy paths(&model, &FilesModel::directoryPathChanged);
    model.setDirectoryPath(QStringLiteral("/browse/missing"));
    EXPECT_EQ(model.directoryPath(), "/browse/missing/");
    ASSERT_TRUE(waitFor([&] { return model.directoryPath() == "/browse/"; }));
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths.at(1).at(0).toString(), "/browse/");
    ASSERT_TRUE(waitFor([&] {
        fetchAll(model);
        return model.rowCount() == 16;
    }));

    // Upwards from the server's root stays at the root.
    FilesModel root(files, QStringLiteral("/"));
    QSignalSpy rootPaths(&root, &FilesModel::directoryPathChanged);
    root.setDirectoryPath(QStringLiteral("/.."));
    EXPECT_EQ(root.directoryPath(), "/");
    EXPECT_TRUE(rootPaths.isEmpty());
}

TEST_F(ServerFilesModelsTest, DirectoryModelListsTheRootFoldersAndKeepsThemElsewhere) {
    for (const char* name : {"/pick/a", "/pick/b", "/zeta"})
        QDir().mkpath(media(QString::fromLatin1(name)));
    writeFile(media("/root-clip.mov"), 100);
    ServerFileSystem* files = connectSession();
    ASSERT_TRUE(files);

    FilesModel source(files, QStringLiteral("/"));
    QAbstractItemModelTester sourceTester(&source, kFatal);
    DirectoryModel folders;
    folders.setSourceModel(&source);
    QAbstractItemModelTester tester(&folders, kFatal);
    ASSERT_TRUE(waitFor([&] {
        fetchAll(source);
        return columnTexts(folders, Qt::DisplayRole).contains("zeta");
    }));
    QStringList expected{"/"};
    for (int row = 0; row < source.rowCount(); ++row)
        if (source.data(source.index(row, 0), FilesModel::IsDirectoryRole).toBool())
            expected << source.data(source.index(row, 0), FilesModel::NameRole).toString();
    EXPECT_EQ(columnTexts(folders, Qt::DisplayRole), expected);
    EXPECT_TRUE(expected.contains("pick"));
    EXPECT_FALSE(expected.contains("root-clip.mov"));
    // The role QML reads as "name" gives the folder's name too.
    EXPECT_EQ(columnTexts(folders, FilesModel::NameRole), expected);
    EXPECT_FALSE(folders.mapToSource(folders.index(0, 0)).isValid());
    EXPECT_EQ(folders.mapToSource(folders.index(2, 0)).row(), 1);
    EXPECT_EQ(folders.mapFromSource(source.index(1, 0)).row(), 2);

    // In another folder the rows stay the root's; back at the root they are read again.
    source.setDirectoryPath(QStringLiteral("/pick"));
    ASSERT_TRUE(waitFor([&] {
        fetchAll(source);
        return source.rowCount() == 3;
    }));
    EXPECT_EQ(columnTexts(folders, Qt::DisplayRole), expected);
    QDir().mkpath(media("/omega"));
    source.setDirectoryPath(QStringLiteral("/"));
    ASSERT_TRUE(waitFor([&] {
        fetchAll(source);
        source.reload();
        fetchAll(source);
        return columnTexts(folders, Qt::DisplayRole).contains("omega");
    }));
}

TEST_F(ServerFilesModelsTest, UploadShowsInTheOperationsModelAndTheObserver) {
    constexpr qint64 kBig = 96 * 1024 * 1024;
    writeFile(local("big.mov"), kBig);
    writeFile(local("small1.mov"), 1000);
    writeFile(local("small2.mov"), 2000);
    // The FTP sessions run as nobody: the folder must be theirs to write in.
    QDir().mkpath(media("/uploads"));
    ASSERT_TRUE(QFile::setPermissions(media("/uploads"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther));
    ServerFileSystem* files = connectSession();
    ASSERT_TRUE(files);
    FileSystemOperations* operations = Session::fileSystemOperations();
    FileSystem* disk = Session::fileSystemProvider()->getLocalFileSystem();

    OperationsModel model(operations, nullptr);
    QAbstractItemModelTester tester(&model, kFatal);
    model.setIncludeFilter({files});
    QCoreApplication::processEvents();
    QSet<QString> seen;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         for (int row = from.row(); row <= to.row(); ++row)
                             if (model.data(model.index(row, 0), OperationsModel::SourcePathRole)
                                     .toString()
                                     .endsWith("big.mov"))
                                 seen << model.data(model.index(row, 0)).toString() + " " +
                                             model.data(model.index(row, 1)).toString();
                     });

    ProgressionObserver observer;
    observer.setTargetFileSystem(files);
    EXPECT_EQ(observer.targetHost(), "127.0.0.1");
    QList<std::pair<qsizetype, qsizetype>> counts;
    QList<double> progress;
    QObject::connect(&observer, &ProgressionObserver::activeOperationCountChanged, &observer, [&] {
        counts << std::make_pair(observer.activeOperationCount(), observer.pendingOperationCount());
    });
    QObject::connect(&observer, &ProgressionObserver::operationProgressChanged, &observer,
                     [&] { progress << observer.operationProgress(); });

    const OperationPtr big = operations->copy(disk, local("big.mov"), files, "/uploads/big.mov");
    const OperationPtr small1 =
        operations->copy(disk, local("small1.mov"), files, "/uploads/small1.mov");
    const OperationPtr small2 =
        operations->copy(disk, local("small2.mov"), files, "/uploads/small2.mov");
    for (const OperationPtr& operation : {big, small1, small2})
        waitUntilFinished(operation);
    for (const OperationPtr& operation : {big, small1, small2})
        EXPECT_EQ(stateOf(operation), RunnableOperation::Passed);
    EXPECT_EQ(QFileInfo(media("/uploads/big.mov")).size(), kBig);

    EXPECT_TRUE(seen.contains("Copy Running"))
        << QStringList(seen.values()).join(", ").toStdString();
    const int row = static_cast<int>(
        columnTexts(model, OperationsModel::SourcePathRole).indexOf(local("big.mov")));
    ASSERT_GE(row, 0);
    QStringList texts;
    for (int column = 0; column < 9; ++column)
        texts << model.data(model.index(row, column)).toString();
    EXPECT_EQ(texts, QStringList({"Copy", "Finished", "100%", "Local files", "Server files",
                                  local("big.mov"), "/uploads/big.mov", "-", "-"}));

    // While the big one ran, the two small ones waited; its progress came between the scans.
    EXPECT_TRUE(counts.contains(std::make_pair(qsizetype(1), qsizetype(2))));
    EXPECT_TRUE(
        std::any_of(progress.begin(), progress.end(), [](double p) { return p > 0.0 && p < 1.0; }));
    EXPECT_EQ(observer.activeOperationCount(), 0);
    EXPECT_EQ(observer.pendingOperationCount(), 0);
    EXPECT_EQ(observer.failedOperationCount(), 0);
}

TEST_F(ServerFilesModelsTest, FailuresCountAwayFromTheirServerAndRestartWithTheTarget) {
    writeFile(local("lost.mov"), 1000);
    // The server file system of the session's server, made on connecting.
    auto* files = qobject_cast<ServerFileSystem*>(connectSession());
    ASSERT_TRUE(files);
    disconnectSession();
    FileSystemOperations* operations = Session::fileSystemOperations();
    FileSystem* disk = Session::fileSystemProvider()->getLocalFileSystem();

    ProgressionObserver observer;
    observer.setTargetFileSystem(files);
    EXPECT_EQ(observer.failedOperationCount(), 0);

    // Away from the session, an upload into a folder the server lacks fails, and counts.
    ASSERT_TRUE(files->connectToServer() || files->isConnectedToServer());
    ASSERT_TRUE(waitFor([&] { return files->isConnectedToServer() && files->isReady(); }));
    const OperationPtr lost = operations->copy(disk, local("lost.mov"), files, "/no-such/lost.mov");
    waitUntilFinished(lost);
    EXPECT_EQ(stateOf(lost), RunnableOperation::Failed);
    EXPECT_EQ(observer.failedOperationCount(), 1);

    // A second observer that starts on this server takes its failures as the baseline; moving
    // it to a server without failures starts a new baseline instead of going below 0.
    ProgressionObserver other;
    other.setTargetFileSystem(files);
    EXPECT_EQ(other.failedOperationCount(), 0);
    auto* elsewhere =
        qobject_cast<ServerFileSystem*>(Session::fileSystemProvider()->getServerFileSystem(
            QUrl(QStringLiteral("ftp://127.0.0.1:2121")), QStringLiteral("lorbanet"), QString()));
    ASSERT_TRUE(elsewhere);
    other.setTargetFileSystem(elsewhere);
    EXPECT_EQ(other.failedOperationCount(), 0);
    other.setTargetFileSystem(files);
    EXPECT_EQ(other.failedOperationCount(), 0);

    // Connecting the session to the target's host starts the count afresh, and a failure while
    // connected there never counts.
    QSignalSpy failed(&observer, &ProgressionObserver::failedOperationCountChanged);
    ASSERT_TRUE(connectSession());
    EXPECT_EQ(observer.failedOperationCount(), 0);
    const OperationPtr again =
        operations->copy(disk, local("lost.mov"), files, "/no-such/again.mov");
    waitUntilFinished(again);
    EXPECT_EQ(stateOf(again), RunnableOperation::Failed);
    EXPECT_EQ(observer.failedOperationCount(), 0);

    // A host resolves to its connected server file system.
    ProgressionObserver byHost;
    byHost.setTargetHost(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(byHost.targetFileSystem(), files);
    QSignalSpy targets(&byHost, &ProgressionObserver::targetFileSystemChanged);
    byHost.setTargetFileSystem(files);
    EXPECT_TRUE(targets.isEmpty());
    byHost.setTargetHost(QString());
    EXPECT_EQ(byHost.targetFileSystem(), nullptr);
    EXPECT_EQ(byHost.targetHost(), "");
}

TEST_F(ServerFilesModelsTest, ObserverWithoutTargetReportsNothing) {
    ProgressionObserver observer;
    EXPECT_EQ(observer.pendingOperationCount(), 0);
    EXPECT_EQ(observer.activeOperationCount(), 0);
    EXPECT_EQ(observer.failedOperationCount(), 0);
    EXPECT_EQ(observer.operationProgress(), 0.0);
    EXPECT_EQ(observer.operationEtaSeconds(), 0);
    // A host with no server file system is kept, waiting for one.
    observer.setTargetHost(QStringLiteral("127.0.0.9"));
    EXPECT_EQ(observer.targetHost(), "127.0.0.9");
    EXPECT_EQ(observer.targetFileSystem(), nullptr);
}

// The link's news arrive in order: once a listing asked for now has been answered, the file
// system has heard that its link is up, and follows the session's media data.
void waitUntilLinkNewsArrived(ServerFileSystem* files) {
    static int asked = 0;
    QSignalSpy missing(files, &FileSystem::invalidDirectoryPathRequest);
    const QString path = QStringLiteral("/never-there-%1/").arg(++asked);
    // Asked again while the login keeps the client busy; once sent, it is not sent again.
    ASSERT_TRUE(waitFor([&] {
        QList<FileSystemFile> none;
        if (missing.isEmpty())
            files->getFiles(path, none);
        return !missing.isEmpty();
    }));
}

// The row of a file, once the model has handed out every row.
int rowOf(FilesModel& model, const QString& name) {
    fetchAll(model);
    return static_cast<int>(columnTexts(model, FilesModel::NameRole).indexOf(name));
}

TEST_F(ServerFilesModelsTest, ServerMediaFilesShowCodecDurationPlayabilityAndThumbnails) {
    // The server's demo media lie in its media folder, the FTP root: a tone and two stills
    // are listed (its clips are of a kind the browsers do not list).
    ServerFileSystem* files = connectSession();
    ASSERT_TRUE(files);
    FilesModel model(files, QStringLiteral("/"));
    QAbstractItemModelTester tester(&model, kFatal);
    ASSERT_TRUE(waitFor([&] { return rowOf(model, "tone.wav") >= 0; }));
    const QModelIndex tone = model.index(rowOf(model, "tone.wav"), 0);
    const QModelIndex still = model.index(rowOf(model, "logo.png"), 0);
    ASSERT_TRUE(tone.isValid() && still.isValid());

    // Reading the rows asks for their metadata; the server's answers fill them in.
    const auto filled = [&](const QModelIndex& index) {
        return !model.data(index, FilesModel::DurationTextRole).toString().isEmpty();
    };
    ASSERT_TRUE(waitFor([&] { return filled(tone) && filled(still); }));
    // Sound has no picture codec; a still has its image's codec and no duration to show.
    EXPECT_EQ(model.data(tone, FilesModel::DurationTextRole).toString(), "00:00:02.000");
    EXPECT_EQ(model.data(tone, FilesModel::DurationValueMsRole).toULongLong(), 2000u);
    EXPECT_EQ(model.data(tone, FilesModel::VideoCodecRole).toString(), "");
    EXPECT_TRUE(model.data(tone, FilesModel::IsPlayableRole).toBool());
    EXPECT_EQ(model.data(tone, FilesModel::MediaStateRole).toUInt(),
              static_cast<uint>(MediaState::Playable));
    EXPECT_EQ(model.data(still, FilesModel::DurationTextRole).toString(), "-");
    EXPECT_FALSE(model.data(still, FilesModel::VideoCodecRole).toString().isEmpty());

    // The thumbnail is named by the file's "file://" media URL.
    QString file;
    ASSERT_TRUE(QmlThumbnailProvider::parseIdInUrl(
        model.data(still, FilesModel::ThumbnailRole).toUrl(), file));
    EXPECT_EQ(QUrl(file, QUrl::TolerantMode), QUrl(QStringLiteral("file:///logo.png")));

    // The root listing made here is no fresher than any other to the tests that follow, which
    // make folders at the root: the file system's clock moves past its freshness.
    static int movedOn = 0;
    const qint64 ahead = 6 * ++movedOn;
    files->setClock([ahead] { return QDateTime::currentDateTime().addSecs(ahead); });
}

TEST_F(ServerFilesModelsTest, MetadataArrivesOnceThenAnswersAtOnceAndFollowsTheLink) {
    // A demo clip the server described before it said it was ready, and that nothing else
    // here asks about (the browsers do not list its kind).
    ServerFileSystem* files = connectSession();
    ASSERT_TRUE(files);
    waitUntilLinkNewsArrived(files);
    const QString folder = QStringLiteral("/");
    const QString path = QStringLiteral("/bars.y4m");
    const QUrl mediaUrl = QUrl::fromLocalFile(path);
    ASSERT_EQ(mediaUrl.toString(), "file://" + path);

    QSignalSpy changed(files, &FileSystem::fileMetadataChanged);
    FileMetadata result;
    result.videoCodec = QStringLiteral("untouched");
    // The first request starts the fetch and answers nothing.
    EXPECT_FALSE(files->requestMetadata(path, result));
    EXPECT_EQ(result.videoCodec, "untouched");
    EXPECT_TRUE(changed.isEmpty());
    // Other files of the server may be announced meanwhile, and this one first with what was
    // known when its placeholder picture came.
    FileSystemFile file;
    FileMetadata announced;
    ASSERT_TRUE(waitFor([&] {
        for (const QList<QVariant>& arguments : changed) {
            file = arguments.at(0).value<FileSystemFile>();
            announced = arguments.at(1).value<FileMetadata>();
            if (file.name == "bars.y4m" && announced.mediaType != MediaType::unknown)
                return true;
        }
        return false;
    }));
    EXPECT_EQ(file.directory.fullPath, folder);
    EXPECT_EQ(file.fullPath(), path);
    // Its folder was never listed: the size is not known.
    EXPECT_EQ(file.sizeBytes, -1);
    EXPECT_EQ(announced.thumbnail, mediaUrl);
    EXPECT_EQ(announced.durationMs, 2000u);
    EXPECT_TRUE(announced.isPlayable);
    EXPECT_EQ(announced.mediaType, MediaType::videoFile);
    EXPECT_FALSE(announced.videoCodec.isEmpty());
    // The picture behind the thumbnail becomes the server's own (160×90, never enlarged).
    QmlThumbnailProvider thumbnails;
    const QString id = QmlThumbnailProvider::generateUniqueUrl(announced.thumbnail)
                           .toString()
                           .mid(QStringLiteral("image://thumbnails/").size());
    ASSERT_TRUE(waitFor([&] {
        QSize size;
        return thumbnails.requestPixmap(id, &size, QSize()).size() == QSize(160, 90);
    }));

    // Now the aggregator holds it: the answer comes at once, the same values.
    result = FileMetadata();
    EXPECT_TRUE(files->requestMetadata(path, result));
    EXPECT_EQ(result.videoCodec, announced.videoCodec);
    EXPECT_EQ(result.durationMs, 2000u);
    EXPECT_EQ(result.thumbnail, mediaUrl);

    // A state change of a playable file never reads as not playable.
    MediaDataAggregator* aggregator = session_->mediaDataAggregator();
    ASSERT_TRUE(aggregator);
    changed.clear();
    Q_EMIT aggregator->mediaStateChanged(mediaUrl);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_NE(changed.at(0).at(1).value<FileMetadata>().mediaState, MediaState::NotPlayable);
    // A thumbnail change is passed on with the media URL as the thumbnail.
    changed.clear();
    Q_EMIT aggregator->thumbnailChanged(mediaUrl, nullptr);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(1).value<FileMetadata>().thumbnail, mediaUrl);
    // An invalidation while the aggregator still holds the record rebuilds it at once.
    changed.clear();
    Q_EMIT aggregator->metadataInvalidated(mediaUrl);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(1).value<FileMetadata>().durationMs, 2000u);

    // With its link down, the file system follows no aggregator: nothing is answered or
    // passed on; its cache stays, so the next link passes changes on again.
    QSignalSpy link(files, &ServerFileSystem::isConnectedToServerChanged);
    ASSERT_TRUE(files->disconnectServer());
    ASSERT_TRUE(waitFor([&] { return !link.isEmpty(); }));
    ASSERT_FALSE(link.takeFirst().at(0).toBool());
    result.videoCodec = QStringLiteral("untouched");
    EXPECT_FALSE(files->requestMetadata(path, result));
    EXPECT_EQ(result.videoCodec, "untouched");
    changed.clear();
    Q_EMIT aggregator->mediaStateChanged(mediaUrl);
    EXPECT_TRUE(changed.isEmpty());
    ASSERT_TRUE(files->connectToServer());
    ASSERT_TRUE(waitFor([&] { return !link.isEmpty(); }));
    ASSERT_TRUE(link.takeFirst().at(0).toBool());
    Q_EMIT aggregator->mediaStateChanged(mediaUrl);
    EXPECT_EQ(changed.size(), 1);
}

// The metadata a server file announces, as the aggregator passes it on.
MediaMetadataPtr recordOf(const QString& path, bool containerSupported) {
    auto record = std::make_shared<MediaMetadata>();
    record->contentUrl = QUrl::fromLocalFile(path).toString().toStdString();
    record->type = MediaType::audioFile;
    record->supported = containerSupported;
    record->container.supported = containerSupported;
    record->duration = 12.3456;
    return record;
}

TEST_F(ServerFilesModelsTest, AtMostAHundredFilesKeepTheirMetadata) {
    ServerFileSystem* files = connectSession();
    ASSERT_TRUE(files);
    waitUntilLinkNewsArrived(files);
    MediaDataAggregator* aggregator = session_->mediaDataAggregator();
    ASSERT_TRUE(aggregator);
    QSignalSpy changed(files, &FileSystem::fileMetadataChanged);
    const auto path = [](int i) {
        return QStringLiteral("/hundred/%1.wav").arg(i);
    };

    // A record whose container the server cannot read is no file's metadata.
    Q_EMIT aggregator->metadataChanged(QUrl::fromLocalFile(path(0)), recordOf(path(0), false));
    EXPECT_TRUE(changed.isEmpty());
    Q_EMIT aggregator->metadataChanged(QUrl::fromLocalFile(path(0)), nullptr);
    EXPECT_TRUE(changed.isEmpty());

    for (int i = 0; i <= 100; ++i)
        Q_EMIT aggregator->metadataChanged(QUrl::fromLocalFile(path(i)), recordOf(path(i), true));
    ASSERT_EQ(changed.size(), 101);
    const auto last = changed.last().at(1).value<FileMetadata>();
    // 12.3456 s, truncated; sound leaves the codec empty.
    EXPECT_EQ(last.durationMs, 12345u);
    EXPECT_EQ(last.videoCodec, "");
    EXPECT_EQ(changed.last().at(0).value<FileSystemFile>().directory.fullPath, "/hundred/");

    // The first file cached is gone; the hundredth after it is still held.
    changed.clear();
    Q_EMIT aggregator->mediaStateChanged(QUrl::fromLocalFile(path(0)));
    EXPECT_TRUE(changed.isEmpty());
    Q_EMIT aggregator->mediaStateChanged(QUrl::fromLocalFile(path(1)));
    Q_EMIT aggregator->thumbnailChanged(QUrl::fromLocalFile(path(100)), nullptr);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(0).at(0).value<FileSystemFile>().name, "1.wav");
    EXPECT_EQ(changed.at(1).at(0).value<FileSystemFile>().name, "100.wav");

    // A record that names no file belongs to the URL it was fetched for, not to a nameless
    // file under "/".
    changed.clear();
    MediaMetadataPtr nameless = recordOf(path(7), true);
    nameless->contentUrl.clear();
    Q_EMIT aggregator->metadataChanged(QUrl::fromLocalFile(path(7)), nameless);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<FileSystemFile>().fullPath(), path(7));
}

} // namespace
} // namespace tessarine
