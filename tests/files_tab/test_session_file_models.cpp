// The session's models of the FILES tab over a real connection: made and announced in order on
// connecting, released and announced on disconnecting, and each a well-behaved item model.
#include "files_tab_fixture.h"

#include "common/files/directorymodel.h"
#include "common/files/filesmodel.h"
#include "common/files/filterstoragemodel.h"
#include "common/files/jobmodel.h"
#include "common/files/pathmodel.h"
#include "common/files/storagemodel.h"

#include <QtCore/QPointer>
#include <QtTest/QAbstractItemModelTester>

namespace tessarine::test {
namespace {

using FilesTabSessionTest = FilesTabServerTest;

// Records the order of the session's model signals.
struct ModelSignals {
    // The connections use the context member as receiver and end when it is destroyed. The session
    // outlives this object, and without that a later signal would write to a list that no longer
    // exists.
    explicit ModelSignals(Session* session) {
        QObject::connect(session, &Session::serverFilesModelChanged, &context,
                         [this] { order << "files"; });
        QObject::connect(session, &Session::serverFilesPathModelChanged, &context,
                         [this] { order << "path"; });
        QObject::connect(session, &Session::serverDirectoryModelChanged, &context,
                         [this] { order << "directory"; });
        QObject::connect(session, &Session::connected, &context, [this] { order << "connected"; });
        QObject::connect(session, &Session::disconnected, &context,
                         [this] { order << "disconnected"; });
    }
    QObject context;
    QStringList order;
};

TEST_F(FilesTabSessionTest, ServerModelsComeWithTheConnectionAndGoWithIt) {
    FilesModel* files = session()->serverFilesModel();
    ASSERT_TRUE(files);
    // The model must work on the connection's own file system object, not on an equal one.
    EXPECT_EQ(files->fileSystem(), serverFiles());
    ASSERT_TRUE(session()->serverDirectoryModel());
    PathModel* paths = session()->serverFilesPathModel();
    ASSERT_TRUE(paths);
    ASSERT_GT(paths->rowCount(), 0);
    EXPECT_EQ(paths->index(0, 0).data(PathModel::PathRole).toString(), "/");
    // Reads the model by property name, the way QML reaches it.
    EXPECT_EQ(session()->property("serverFilesModel").value<QObject*>(), files);

    // These pointers turn null when the models are deleted, which is how the delayed release is
    // seen below.
    const QPointer<FilesModel> oldFiles = files;
    const QPointer<DirectoryModel> oldDirectory = session()->serverDirectoryModel();
    ModelSignals heard(session());
    // Connected after the recorder, so by the time this spy has its signal the recorder has
    // already noted "disconnected" and its list is complete.
    QSignalSpy gone(session(), &Session::disconnected);
    session()->connectionProvider()->disconnectServer();
    ASSERT_TRUE(waitFor([&] { return !gone.isEmpty(); }));
    // The models are withdrawn before "disconnected" is sent. The order is not the exact reverse
    // of connecting: the directory model goes first, then files and path as before.
    EXPECT_EQ(heard.order, QStringList({"directory", "files", "path", "disconnected"}));
    EXPECT_FALSE(session()->serverFilesModel());
    EXPECT_FALSE(session()->serverDirectoryModel());
    // Released later, as QML may still hold them during the current event.
    EXPECT_TRUE(waitFor([&] { return oldFiles.isNull() && oldDirectory.isNull(); }));
    // Without a connection an empty path model stands in, the same one each time.
    PathModel* placeholder = session()->serverFilesPathModel();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->rowCount(), 0);
    EXPECT_EQ(session()->serverFilesPathModel(), placeholder);

    // Emptied so that the next comparison covers the new connection alone.
    heard.order.clear();
    connectSession();
    // "connected" comes last, so whoever reacts to it finds all three server models ready.
    EXPECT_EQ(heard.order, QStringList({"files", "path", "directory", "connected"}));
    ASSERT_TRUE(session()->serverFilesModel());
    EXPECT_NE(session()->serverFilesPathModel(), placeholder);
}

TEST_F(FilesTabSessionTest, LocalModelsAreMadeOnceAndOpenAtTheFirstPresetPath) {
    PathModel* paths = session()->localFilesPathModel();
    ASSERT_TRUE(paths);
    // A second call must return the same object, since views may already be bound to the first.
    EXPECT_EQ(session()->localFilesPathModel(), paths);
    FilesModel* files = session()->localFilesModel();
    ASSERT_TRUE(files);
    EXPECT_EQ(session()->localFilesModel(), files);
    EXPECT_EQ(files->fileSystem(), localFiles());
    QString first = paths->index(0, 0).data(PathModel::PathRole).toString();
    // A preset may be stored without the slash that directoryPath() ends with: "/home" has to be
    // compared as "/home/".
    if (!first.endsWith('/'))
        first += '/';
    EXPECT_EQ(files->directoryPath(), first);
}

TEST_F(FilesTabSessionTest, EveryModelOfTheTabPassesTheModelTester) {
    writeMedia("/inbox/one.mov", "1");
    writeMedia("/inbox/deeper/two.mov", "2");
    // One tester for each model, kept until the end of the test so that they watch the changes
    // made further down.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    const QList<QAbstractItemModel*> models{
        session()->localFilesModel(),   session()->localFilesPathModel(),
        session()->serverFilesModel(),  session()->serverFilesPathModel(),
        session()->serverDirectoryModel(), session()->storageModel(),
        session()->filterStorageModel(), session()->jobModel()};
    for (QAbstractItemModel* model : models) {
        ASSERT_TRUE(model);
        // In fatal mode a broken model rule aborts the program on the spot, so there is no result
        // to check afterwards.
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }
    // The models change under the testers: folders browsed, the USB storage listed.
    FilesModel* server = session()->serverFilesModel();
    server->setDirectoryPath(QStringLiteral("/inbox"));
    ASSERT_TRUE(waitFor([&] {
        // The rows are searched by name because their order and the arrival of the listing are not
        // fixed.
        for (int row = 0; row < server->rowCount(); ++row)
            if (server->index(row).data(FilesModel::NameRole) == "one.mov")
                return true;
        return false;
    }));
    server->setDirectoryPath(QStringLiteral("/"));
    EXPECT_TRUE(waitFor([&] { return session()->serverDirectoryModel()->rowCount() > 1; }));
    // The server's media folder is also an ordinary folder on this disk, so the local model can
    // browse the files written above.
    session()->localFilesModel()->setDirectoryPath(QString::fromStdString(media("/inbox")));
    EXPECT_TRUE(waitFor([&] { return session()->filterStorageModel()->rowCount() == 1; }));
}

} // namespace
} // namespace tessarine::test
