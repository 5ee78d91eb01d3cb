// File operations on the server's storage through the server file system and pure-ftpd:
// uploads and downloads beside the local disk, moves inside the server, removals, creations
// and renames, each checked on the server with lftp; the folders they announce and mark stale;
// a link that drops under them; an operation deleted before its result.
#include "common/filesystem/localfilesystem.h"
#include "common/filesystem/serverfilesystem.h"
#include "common/files/directorytransferoperation.h"
#include "common/files/filesystemoperationsrunner.h"
#include "common/files/filetransferoperation.h"
#include "common/files/modifyoperation.h"
#include "common/files/operationfactory.h"
#include "common/files/recursiveremoveoperation.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "files/scripted_file_system.h"
#include "framework/qt_message_capture.h"
#include "server_fs_fixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <cmath>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>

namespace tessarine {
namespace {

using test::waitUntil;

// An unopenable file gives "<missing>", so a comparison fails with a value that cannot be mistaken
// for an empty file, whose result is an empty array.
QByteArray fileBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Takes the folder path from the first argument of each recorded directoryChanged. Signal order
// and repeats are kept, so comparing with a list checks the order and the number of announcements
// too.
QStringList announced(const QSignalSpy& changed) {
    QStringList paths;
    for (const QList<QVariant>& arguments : changed)
        paths << arguments.first().value<FileSystemDirectory>().fullPath;
    return paths;
}

// Keeps the order in which the operation recorded its errors; tests read the first one with
// value(0), which gives an empty string rather than failing when there is none.
QStringList errorTexts(const RunnableOperation& operation) {
    QStringList texts;
    for (const OperationError& error : operation.errors())
        texts << error.message;
    return texts;
}

// Bytes handed out one read after another, with no size known in advance.
class SequentialBytes : public QIODevice {
public:
    // Takes the whole content up front. The device must still be opened for reading before it is
    // handed to an operation.
    explicit SequentialBytes(QByteArray bytes) : bytes_(std::move(bytes)) {}
    bool isSequential() const override { return true; }
    // QIODevice may have read ahead into its own buffer. Those bytes are already counted in at_
    // but not yet seen by the reader, so the base class's figure is added to what is left here.
    qint64 bytesAvailable() const override {
        return bytes_.size() - at_ + QIODevice::bytesAvailable();
    }

protected:
    // Gives at most `maximum` bytes from at_ on and moves at_ past them. With 10 bytes held and a
    // maximum of 4, successive calls return 4, 4, 2 and then -1.
    qint64 readData(char* data, qint64 maximum) override {
        // On a sequential device -1 says that no more will come, while 0 would mean that nothing
        // is there at the moment and leave the reader waiting.
        if (at_ >= bytes_.size())
            return -1;
        const qint64 count = std::min<qint64>(maximum, bytes_.size() - at_);
        std::memcpy(data, bytes_.constData() + at_, static_cast<size_t>(count));
        at_ += count;
        return count;
    }
    // QIODevice declares this pure virtual, so it has to exist; -1 refuses any write.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    // Count of bytes already handed out, between 0 and bytes_.size(). Only readData moves it, and
    // it does not go back.
    qint64 at_ = 0;
};

// The processes below pid (pure-ftpd and its sessions below the server's script).
std::vector<pid_t> descendants(pid_t root) {
    // Parent of each process by pid. The map is filled completely before any ancestry is followed,
    // because /proc may list a child before the parent it leads to.
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Process folders in /proc have purely numeric names; entries such as "meminfo" are passed
        // over.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A process may end between the directory listing and this read. The text is then empty,
        // no ')' is found below, and the process is skipped.
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        // The second field of stat is the command name in parentheses, and it may itself hold
        // spaces or ')'. Searching from the end finds the true close: in "12 (a) b) S 7 ..." the
        // rest after the last ")" and its space is "S 7 ...", giving state S and parent 7.
        const size_t close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        parents[std::stoi(name)] = parent;
    }
    std::vector<pid_t> found;
    // Climbs from each process's parent towards the top and keeps the process if root is met. With
    // root 50, 60 below 50 and 70 below 60, the climb from 70 passes 60 and reaches 50. Root
    // itself is left out, as its climb starts above it. The climb ends at pid 1, at 0, or at a pid
    // not in the map; the count() test also keeps operator[] from inserting while the map is being
    // iterated.
    for (const auto& [pid, parent] : parents)
        for (pid_t up = parent; up > 1; up = parents.count(up) ? parents[up] : 0)
            if (up == root) {
                found.push_back(pid);
                break;
            }
    return found;
}

// Common ground for the operation tests: a served storage on one side and a local folder on the
// other. Tests build an operation between the two file systems, run it with runToEnd, then compare
// its state and announcements with what lftp and the disk show. The helpers use ASSERT macros,
// which leave just the helper on failure, so a test that depends on a helper's results wraps the
// call in ASSERT_NO_FATAL_FAILURE.
class ServerOperations : public test::ServerFileSystemTest {
public:
    // Lays out the start state that the expected lists count on: clip.mov with 300000 bytes of
    // 'c', and the empty folders empty/ and sub/. A change here changes the expectations of most
    // tests below.
    ServerOperations() {
        std::filesystem::create_directories(server.media("sub"));
        std::filesystem::create_directories(server.media("empty"));
        test::writeText(server.media("clip.mov"), std::string(300000, 'c'));
        // Comes after the items are in place. Tests that add further items to the storage call
        // give again before they connect.
        server.give("");
        std::filesystem::create_directories(localDir.file("local"));
    }

    // Connects and lists the root, so that the items there have known types.
    void connectAndListRoot() {
        ASSERT_TRUE(connectServer());
        directories(QStringLiteral("/"));
    }

    // Runs the operation until it has finished.
    void runToEnd(const QSharedPointer<RunnableOperation>& operation) {
        // Waits for any end, Passed or Failed, and leaves the state for the caller to check. The
        // end of loading is waited for separately, so that the listings a caller asks for next
        // start from an idle file system.
        operation->run();
        ASSERT_TRUE(waitUntil([&] { return operation->hasFinished(); }));
        ASSERT_TRUE(waitUntil([&] { return !fs.isLoading(); }));
        // A finished operation must no longer be counted, whether it succeeded or not.
        EXPECT_EQ(fs.activeOperationCount(), 0);
    }

    // Asks the server over lftp's own connection, so the answer does not depend on the listings
    // that fs has cached. Folders come with a trailing slash, as in "sub/".
    QStringList serverNames(const std::string& folder) {
        return test::lftpNames(server.port(), folder);
    }

    // Path below localDir's "local" folder. An empty name gives the folder itself with a trailing
    // slash, which is how some tests name it as a source or list its content.
    QString local(const std::string& name) {
        return QString::fromStdString(localDir.file("local/" + name));
    }

    // A download of a sparse 1 GiB file (it costs no disk on the server's side) to the local
    // file `to`, caught half way: its first bytes have come, and the server's processes are
    // frozen so that it cannot end meanwhile.
    void downloadFrozenHalfWay(const QString& to, QSharedPointer<FileTransferOperation>& download,
                               std::vector<pid_t>& processes) {
        // resize_file works on an existing file only, so an empty one is made first. Growing it
        // afterwards writes no data, which is what keeps it sparse.
        std::ofstream(server.media("large.mov")).close();
        std::filesystem::resize_file(server.media("large.mov"), 1ull << 30);
        server.give("large.mov");
        connectAndListRoot();
        download = QSharedPointer<FileTransferOperation>::create(
            FileSystemTarget{&fs, QStringLiteral("/large.mov")}, FileSystemTarget{&localFs, to},
            TransferOperation::Copy);
        download->run();
        // Bytes counted here prove that the transfer is under way, and with it that the server
        // process doing the transfer exists for the walk below.
        ASSERT_TRUE(waitUntil([&] { return download->transferredBytes() > 0; }));
        // Taken after the first bytes, not earlier: a process started for the session would be
        // missing from an earlier list and would go on sending while the others are frozen.
        processes = descendants(server.pid());
        ASSERT_FALSE(processes.empty());
        for (pid_t pid : processes)
            ::kill(pid, SIGSTOP);
        // Checked after the freeze: had the download ended before the signals took effect, the
        // caller would be testing a complete transfer rather than a broken one.
        ASSERT_FALSE(download->hasFinished());
    }

    testing::TempDir localDir;
    LocalFileSystem localFs;
};

TEST_F(ServerOperations, UploadWritesIntoTheFolderWithByteProgress) {
    // Comes before the spy below is made, because a listing that arrives is announced by
    // directoryChanged too and would be counted with the upload's own announcement.
    connectAndListRoot();
    // 3 << 20 is 3145728 bytes.
    const QByteArray content(3 << 20, 'u');
    test::writeText(localDir.file("local/up.mov"), content.toStdString());
    auto upload = QSharedPointer<FileTransferOperation>::create(
        FileSystemTarget{&localFs, local("up.mov")}, FileSystemTarget{&fs, QStringLiteral("/")},
        TransferOperation::Copy);
    QList<double> progress;
    // Records the second argument, the value progress moves to; the first is ignored.
    QObject::connect(upload.data(), &BaseOperation::progressChanged,
                     [&](double, double to) { progress << to; });
    QSignalSpy changed(&fs, &FileSystem::directoryChanged);
    runToEnd(upload);
    EXPECT_EQ(upload->state(), RunnableOperation::Passed)
        << errorTexts(*upload).join('\n').toStdString();
    EXPECT_EQ(upload->transferredBytes(), size_t(content.size()));
    EXPECT_EQ(upload->totalSizeBytes(), size_t(content.size()));
    ASSERT_FALSE(progress.isEmpty());
    // The exact value is expected: the last step reports the whole size as transferred, not a
    // figure just short of it.
    EXPECT_EQ(progress.last(), 1.0);
    // Progress may repeat a value but must not fall back.
    EXPECT_TRUE(std::is_sorted(progress.cbegin(), progress.cend()));
    // The target is the folder "/", and the file lands in it under the source's name. One
    // announcement is expected; a second one for the same folder would fail the comparison.
    EXPECT_EQ(announced(changed), QStringList{"/"});
    EXPECT_TRUE(serverNames("/").contains("up.mov"));
    EXPECT_EQ(fileBytes(server.media("up.mov")), content);
    // The root's listing was marked stale: asked again, it holds the new file.
    EXPECT_TRUE(test::fileNames(files(QStringLiteral("/"))).contains("up.mov"));
    // The operation still holds its input device after the end, but the device has been closed, so
    // the local file is no longer kept open.
    ASSERT_TRUE(upload->input());
    EXPECT_FALSE(upload->input()->isOpen());
}

// Here the target names the file itself, and the source is a scripted file system, so the test
// supplies the input device and reports the source's end as done on its behalf.
TEST_F(ServerOperations, UploadFromASequentialDeviceReportsNoProgressFraction) {
    connectAndListRoot();
    test::ScriptedFileSystem source;
    auto upload = QSharedPointer<FileTransferOperation>::create(
        FileSystemTarget{&source, QStringLiteral("/stream.mov")},
        FileSystemTarget{&fs, QStringLiteral("/stream.mov")}, TransferOperation::Copy);
    auto device = QSharedPointer<SequentialBytes>::create(QByteArray(1 << 20, 's'));
    ASSERT_TRUE(device->open(QIODevice::ReadOnly));
    // The device is already open at this point and is set before run(), so that the upload has
    // something to read from when the server's side starts.
    upload->setInput(device);
    // The source's end is done once the server has written everything.
    QObject::connect(upload.data(), &RunnableOperation::targetIsReady,
                     [&](const FileSystemTarget& target, bool succeeded) {
                         // Reacts to the server's end alone and passes its outcome on to the
                         // source's end. Without this answer the operation would have one end
                         // still outstanding, and runToEnd would wait in vain.
                         if (target == upload->to())
                             upload->setReady(upload->from(), succeeded);
                     });
    QList<double> progress;
    QObject::connect(upload.data(), &BaseOperation::progressChanged,
                     [&](double, double to) { progress << to; });
    runToEnd(upload);
    EXPECT_EQ(upload->state(), RunnableOperation::Passed);
    EXPECT_EQ(upload->transferredBytes(), size_t(1 << 20));
    // Zero stands for an unknown total here. A fraction computed from it would divide by zero,
    // which is why the values below are checked to be finite.
    EXPECT_EQ(upload->totalSizeBytes(), 0u);
    for (double value : progress)
        EXPECT_TRUE(std::isfinite(value)) << value;
    EXPECT_TRUE(std::isfinite(upload->progress()));
    // The content is compared as well as the count, so that a chunk sent twice or out of place
    // would show.
    EXPECT_EQ(fileBytes(server.media("stream.mov")), QByteArray(1 << 20, 's'));
}

// One kind of download of clip.mov: what becomes of the source on the server, and which server
// folders are announced for it.
struct DownloadCase {
    // Becomes the suffix of the test's name, for which gtest takes letters, digits and
    // underscores, unique within the suite.
    const char* name;
    TransferOperation::TransferType type;
    bool sourceStays;
    QStringList announced;
};

class ServerDownloads : public ServerOperations,
                        public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(ServerDownloads, DownloadsWithByteProgress) {
    connectAndListRoot();
    auto download = QSharedPointer<FileTransferOperation>::create(
        FileSystemTarget{&fs, QStringLiteral("/clip.mov")},
        FileSystemTarget{&localFs, local("clip.mov")}, GetParam().type);
    // Watches the server's file system alone; announcements of the local folder that receives the
    // file are not recorded here.
    QSignalSpy changed(&fs, &FileSystem::directoryChanged);
    runToEnd(download);
    EXPECT_EQ(download->state(), RunnableOperation::Passed)
        << errorTexts(*download).join('\n').toStdString();
    EXPECT_EQ(download->transferredBytes(), 300000u);
    EXPECT_EQ(download->progress(), 1.0);
    EXPECT_EQ(fileBytes(localDir.file("local/clip.mov")), QByteArray(300000, 'c'));
    // The check that tells the two types apart: the local result is the same for both, but a move
    // must also have removed the source from the server.
    EXPECT_EQ(serverNames("/").contains("clip.mov"), GetParam().sourceStays);
    EXPECT_EQ(announced(changed), GetParam().announced);
}

// A copy changes nothing on the server, so no folder is announced. A move takes clip.mov out of
// the root, so "/" is announced once.
INSTANTIATE_TEST_SUITE_P(
    Types, ServerDownloads,
    ::testing::Values(DownloadCase{"Copy", TransferOperation::Copy, true, {}},
                      DownloadCase{"Move", TransferOperation::Move, false, {"/"}}),
    [](const ::testing::TestParamInfo<DownloadCase>& info) { return info.param.name; });

// Operations inside the server's storage, each with what lftp then lists in the root and in
// sub/, and the folders announced.
struct ChangeCase {
    const char* name;
    // A factory instead of a ready operation: parameter values are built before the fixture, and
    // so before the file system that the operation has to point to exists.
    std::function<QSharedPointer<RunnableOperation>(FileSystem*)> make;
    bool succeeds;
    // Names as lftp gives them, in its order, with a slash after folders. The same holds for
    // `sub`; the two lists describe the storage after the operation, also when it fails.
    QStringList root;
    QStringList sub;
    // Folders in the order of their signals. It also decides below which listings must be asked of
    // the server again.
    QStringList announced;
};

class ServerChanges : public ServerOperations, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ServerChanges, RunAsOperationsAndAnnounceTheirFolders) {
    connectAndListRoot();
    // Brings the listing of /sub/ into the cache beside the root's. Without it, the check at the
    // end would find /sub/ loading simply because it had not been asked for before.
    directories(QStringLiteral("/sub/"));
    QSignalSpy changed(&fs, &FileSystem::directoryChanged);
    QSharedPointer<RunnableOperation> operation = GetParam().make(&fs);
    runToEnd(operation);
    EXPECT_EQ(operation->state(),
              GetParam().succeeds ? RunnableOperation::Passed : RunnableOperation::Failed)
        << errorTexts(*operation).join('\n').toStdString();
    EXPECT_EQ(serverNames("/"), GetParam().root);
    EXPECT_EQ(serverNames("/sub"), GetParam().sub);
    EXPECT_EQ(announced(changed), GetParam().announced);
    // The listings of the announced folders, and only those, are asked of the server again
    // (the test's clock has not moved: the others are still fresh).
    for (const QString& folder : {QStringLiteral("/"), QStringLiteral("/sub/")}) {
        QList<FileSystemFile> result;
        // A listing marked stale still answers with its old entries while the new request runs, so
        // the call succeeds whether or not the folder was announced.
        EXPECT_TRUE(fs.getFiles(folder, result));
        // Has to be read straight after getFiles, before any waiting: loading now means that this
        // very call sent a request. After RemoveFile that is so for "/" but not for "/sub/".
        EXPECT_EQ(fs.isLoading(), GetParam().announced.contains(folder)) << folder.toStdString();
        // Lets the request end, so that the next folder's check does not see this one's loading.
        ASSERT_TRUE(waitUntil([&] { return !fs.isLoading(); }));
    }
}

// Builds a removal or a creation. Renames need the ModifyOperation constructor that takes the new
// name and are made directly where they occur.
QSharedPointer<RunnableOperation> modification(FileSystem* fs, const char* path,
                                               ModifyOperation::ModifyType type,
                                               ModifyOperation::ModifiedTargetType targetType) {
    return QSharedPointer<ModifyOperation>::create(FileSystemTarget{fs, QString::fromUtf8(path)},
                                                   type, targetType);
}

// A transfer with both ends on the same file system. Whether `to` ends in a slash decides between
// a folder to move into and a complete new path.
QSharedPointer<RunnableOperation> serverTransfer(FileSystem* fs, const char* from, const char* to,
                                                 TransferOperation::TransferType type) {
    return QSharedPointer<FileTransferOperation>::create(
        FileSystemTarget{fs, QString::fromUtf8(from)}, FileSystemTarget{fs, QString::fromUtf8(to)},
        type);
}

// The cases each start from the fixture's storage: clip.mov, empty/ and sub/ in the root, and
// nothing in sub/. Those that fail therefore list just that again and announce no folder, so
// nothing is fetched anew after a refusal.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ServerChanges,
    ::testing::Values(ChangeCase{"RemoveFile",
                                 [](FileSystem* fs) {
                                     return modification(fs, "/clip.mov", ModifyOperation::Remove,
                                                         ModifyOperation::File);
                                 },
                                 true,
                                 {"empty/", "sub/"},
                                 {},
                                 {"/"}},
                      ChangeCase{"RemoveEmptyFolder",
                                 [](FileSystem* fs) {
                                     return modification(fs, "/empty/", ModifyOperation::Remove,
                                                         ModifyOperation::Directory);
                                 },
                                 true,
                                 {"clip.mov", "sub/"},
                                 {},
                                 {"/"}},
                      ChangeCase{"CreateFolder",
                                 [](FileSystem* fs) {
                                     // The new folder's parent is announced, "/sub/", and not the
                                     // root, whose own listing has not changed.
                                     return modification(fs, "/sub/new", ModifyOperation::Create,
                                                         ModifyOperation::Directory);
                                 },
                                 true,
                                 {"clip.mov", "empty/", "sub/"},
                                 {"new/"},
                                 {"/sub/"}},
                      ChangeCase{"CreateFileIsRefusedByFtp",
                                 [](FileSystem* fs) {
                                     // FTP has a command for making a folder but none of its own
                                     // for making an empty file, so this creation ends as Failed
                                     // with the storage untouched.
                                     return modification(fs, "/new.mov", ModifyOperation::Create,
                                                         ModifyOperation::File);
                                 },
                                 false,
                                 {"clip.mov", "empty/", "sub/"},
                                 {},
                                 {}},
                      ChangeCase{"RenameFolder",
                                 [](FileSystem* fs) {
                                     // The new name is given bare, and the folder's path becomes
                                     // "/full/". The renamed folder itself is announced, not its
                                     // parent, so the check after the operation expects neither
                                     // "/" nor "/sub/" to load.
                                     return QSharedPointer<ModifyOperation>::create(
                                         FileSystemTarget{fs, QStringLiteral("/empty/")},
                                         QStringLiteral("full"), ModifyOperation::Directory);
                                 },
                                 true,
                                 {"clip.mov", "full/", "sub/"},
                                 {},
                                 {"/full/"}},
                      ChangeCase{"MoveIntoAFolder",
                                 [](FileSystem* fs) {
                                     // The target ends in a slash, so clip.mov keeps its name
                                     // inside it. The folder that receives the file is announced
                                     // before the one that loses it.
                                     return serverTransfer(fs, "/clip.mov", "/sub/",
                                                           TransferOperation::Move);
                                 },
                                 true,
                                 {"empty/", "sub/"},
                                 {"clip.mov"},
                                 {"/sub/", "/"}},
                      ChangeCase{"MoveToANewName",
                                 [](FileSystem* fs) {
                                     // Without a trailing slash the target is the file's complete
                                     // new path, which moves and renames it in one step.
                                     return serverTransfer(fs, "/clip.mov", "/sub/moved.mov",
                                                           TransferOperation::Move);
                                 },
                                 true,
                                 {"empty/", "sub/"},
                                 {"moved.mov"},
                                 {"/sub/", "/"}},
                      ChangeCase{"MoveOntoAnExistingFile",
                                 [](FileSystem* fs) {
                                     // The source is a folder and the target an existing file.
                                     // Both must still be there after the failure, so a version
                                     // that cleared the target first would show up in the root's
                                     // list.
                                     return serverTransfer(fs, "/empty/", "/clip.mov",
                                                           TransferOperation::Move);
                                 },
                                 false,
                                 {"clip.mov", "empty/", "sub/"},
                                 {},
                                 {}},
                      ChangeCase{"CopyIsRefusedByFtp",
                                 [](FileSystem* fs) {
                                     // FTP offers renaming but no copying within the server, so
                                     // this ends as Failed with clip.mov in the root alone.
                                     return serverTransfer(fs, "/clip.mov", "/sub/",
                                                           TransferOperation::Copy);
                                 },
                                 false,
                                 {"clip.mov", "empty/", "sub/"},
                                 {},
                                 {}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

// A renamed file is announced through fileChanged, with the file's description as its argument,
// where a renamed folder is announced through directoryChanged.
TEST_F(ServerOperations, RenameAnnouncesTheFileUnderItsNewName) {
    connectAndListRoot();
    QSignalSpy fileChanged(&fs, &FileSystem::fileChanged);
    auto rename = QSharedPointer<ModifyOperation>::create(
        FileSystemTarget{&fs, QStringLiteral("/clip.mov")}, QStringLiteral("renamed.mov"),
        ModifyOperation::File);
    runToEnd(rename);
    EXPECT_EQ(rename->state(), RunnableOperation::Passed);
    ASSERT_EQ(fileChanged.size(), 1);
    // First argument of the one recorded signal; the size check before it makes sure that there is
    // one to read.
    const auto file = fileChanged.first().first().value<FileSystemFile>();
    EXPECT_EQ(file.name, QStringLiteral("renamed.mov"));
    // The size from the fixture comes along with the new name, so a receiver can show the file
    // without asking for the listing first.
    EXPECT_EQ(file.sizeBytes, 300000);
    EXPECT_EQ(file.directory.fullPath, QStringLiteral("/"));
    EXPECT_EQ(serverNames("/"), QStringList({"empty/", "renamed.mov", "sub/"}));
    EXPECT_TRUE(test::fileNames(files(QStringLiteral("/"))).contains("renamed.mov"));
}

TEST_F(ServerOperations, AFailedCreationNamesThePathAsTextInItsError) {
    // The folder exists on the server already, which is what makes its creation fail below.
    std::filesystem::create_directories(server.media("a<b>&c"));
    server.give("");
    connectAndListRoot();
    auto creation =
        modification(&fs, "/a<b>&c", ModifyOperation::Create, ModifyOperation::Directory);
    runToEnd(creation);
    EXPECT_EQ(creation->state(), RunnableOperation::Failed);
    // The message itself is markup, with the path inside a code element, so the path's own
    // characters must be escaped: "a<b>&c" becomes "a&lt;b&gt;&amp;c". Exactly one error is
    // expected.
    EXPECT_EQ(errorTexts(*creation),
              QStringList{"Failed to create directory <code>/a&lt;b&gt;&amp;c</code>"});
}

TEST_F(ServerOperations, ACreatedFolderIsNoLongerAnInvalidPath) {
    connectAndListRoot();
    QSignalSpy invalid(&fs, &FileSystem::invalidDirectoryPathRequest);
    // Asks the client directly for a folder that does not exist. The failed listing is what gets
    // /made recorded as an invalid path.
    ASSERT_TRUE(fs.client()->list(QStringLiteral("/made")));
    ASSERT_TRUE(waitUntil([&] { return invalid.size() == 1 && !fs.isLoading(); }));
    // The starting condition of the test: if the path were not invalid at this point, its being
    // valid after the creation would show nothing.
    ASSERT_FALSE(fs.isValidDirectoryPath(QStringLiteral("/made")));
    auto creation = modification(&fs, "/made", ModifyOperation::Create, ModifyOperation::Directory);
    runToEnd(creation);
    EXPECT_EQ(creation->state(), RunnableOperation::Passed);
    EXPECT_TRUE(fs.isValidDirectoryPath(QStringLiteral("/made")));
    QList<FileSystemDirectory> result;
    // The first request has no kept listing to answer from, so it returns false. The listing that
    // then arrives holds just the entry leading to the parent, as the folder is new and empty.
    EXPECT_FALSE(fs.getDirectories(QStringLiteral("/made"), result));
    EXPECT_EQ(test::directoryPaths(directories(QStringLiteral("/made"))),
              QStringList{".. /made/../"});
}

TEST_F(ServerOperations, RecursiveRemovalRemovesTheFolderOnlyOnceItsContentIsGone) {
    connectAndListRoot();
    // The order matters: the failing round leaves /empty/ in place, and the second round then
    // removes it. The other way round, the folder would be missing for the failing one.
    for (bool contentRemoved : {false, true}) {
        auto removal = QSharedPointer<RecursiveRemoveOperation>::create(
            FileSystemTarget{&fs, QStringLiteral("/empty/")}, nullptr);
        removal->run();
        // After run() the operation stays open: the folder's own removal waits for word about its
        // content.
        ASSERT_TRUE(removal->isRunning());
        // Counted as active while its content goes.
        EXPECT_EQ(fs.activeOperationCount(), 1);
        // The test stands in for the removal of the content and reports its outcome. With false,
        // the folder must stay on the server and the operation fail; with true, the folder is
        // removed and the operation passes.
        Q_EMIT removal->contentIsRemoved(contentRemoved);
        ASSERT_TRUE(waitUntil([&] { return removal->hasFinished(); }));
        EXPECT_EQ(removal->state(),
                  contentRemoved ? RunnableOperation::Passed : RunnableOperation::Failed);
        EXPECT_EQ(serverNames("/").contains("empty/"), !contentRemoved);
        EXPECT_EQ(fs.activeOperationCount(), 0);
    }
}

TEST_F(ServerOperations, AnUploadOfADirectoryTransferAnnouncesNothingOfItsOwn) {
    connectAndListRoot();
    test::writeText(localDir.file("local/part.mov"), "part");
    // The parent is not run; it is there so that the upload counts as a part of a larger transfer.
    auto parent = QSharedPointer<DirectoryTransferOperation>::create(
        FileSystemTarget{&localFs, local("")}, FileSystemTarget{&fs, QStringLiteral("/sub/")},
        TransferOperation::Copy, nullptr);
    auto upload = QSharedPointer<FileTransferOperation>::create(
        FileSystemTarget{&localFs, local("part.mov")},
        FileSystemTarget{&fs, QStringLiteral("/sub/part.mov")}, TransferOperation::Copy);
    // Set before the run. The same kind of upload without a parent announces its folder, as the
    // upload into "/" above does; with one, the announcement is left to the parent, so a folder of
    // many files does not cause one for each.
    upload->setParentOperation(parent);
    QSignalSpy changed(&fs, &FileSystem::directoryChanged);
    runToEnd(upload);
    EXPECT_EQ(upload->state(), RunnableOperation::Passed);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(serverNames("/sub"), QStringList{"part.mov"});
}

// The server's part in directory transfers: one move request inside the server; for uploads
// and downloads only its loading state and, once the transfer stops, the changed folder.
TEST_F(ServerOperations, DirectoryTransfersAnnounceTheirFolders) {
    connectAndListRoot();
    // Moves /empty/ into /sub/, where it becomes /sub/empty/. The later roles use it there as
    // their source, so this part has to come first.
    auto inside = QSharedPointer<DirectoryTransferOperation>::create(
        FileSystemTarget{&fs, QStringLiteral("/empty/")},
        FileSystemTarget{&fs, QStringLiteral("/sub/")}, TransferOperation::Move, nullptr);
    QSignalSpy changed(&fs, &FileSystem::directoryChanged);
    runToEnd(inside);
    EXPECT_EQ(inside->state(), RunnableOperation::Passed);
    EXPECT_EQ(serverNames("/sub"), QStringList{"empty/"});
    // The target folder comes first and then the folder that held the source, as with the move of
    // a single file.
    EXPECT_EQ(announced(changed), QStringList({"/sub/", "/"}));

    std::filesystem::create_directories(localDir.file("local/tree"));
    // One place the server can take in a transfer with the local disk, and the folders of the
    // server that it must announce at the end.
    struct Role {
        FileSystemTarget from;
        FileSystemTarget to;
        TransferOperation::TransferType type;
        QStringList announced;
    };
    // In turn: the server receives, and "/sub/./" is announced in its normal form "/sub/"; the
    // server is copied from, so nothing on it changes; the server is moved from, so the source
    // folder is announced.
    const QList<Role> roles{
        {{&localFs, local("tree")},
         {&fs, QStringLiteral("/sub/./")},
         TransferOperation::Copy,
         {"/sub/"}},
        {{&fs, QStringLiteral("/sub/empty/")},
         {&localFs, local("tree")},
         TransferOperation::Copy,
         {}},
        {{&fs, QStringLiteral("/sub/empty/")},
         {&localFs, local("tree")},
         TransferOperation::Move,
         {"/sub/empty/"}},
    };
    for (const Role& role : roles) {
        auto transfer = QSharedPointer<DirectoryTransferOperation>::create(role.from, role.to,
                                                                           role.type, nullptr);
        transfer->run();
        ASSERT_TRUE(transfer->isRunning());
        // Made after run(), so that loading changes caused by the start itself are not counted.
        QSignalSpy loading(&fs, &FileSystem::isLoadingChanged);
        QSignalSpy stopped(&fs, &FileSystem::directoryChanged);
        // The test reports the listing as finished itself, with no file transfers behind it. The
        // server's side answers with a single change of its loading state and no announcement yet.
        Q_EMIT transfer->directoryListingFinished();
        EXPECT_EQ(loading.size(), 1);
        EXPECT_TRUE(stopped.isEmpty());
        // Ends the transfer by hand. The checks that follow do not wait, so the announcement and
        // the drop in the count must happen within this call.
        transfer->finish();
        EXPECT_EQ(announced(stopped), role.announced);
        EXPECT_EQ(fs.activeOperationCount(), 0);
    }
}

// The visitor answers false for an operation that has no end on its file system, and must not
// count it as active either. The second operation runs from another file system to the local disk,
// so neither end is the server's.
TEST_F(ServerOperations, AnOperationOnAnotherFileSystemIsNotTakenUp) {
    connectAndListRoot();
    test::ScriptedFileSystem elsewhere;
    auto removal =
        modification(&elsewhere, "/clip.mov", ModifyOperation::Remove, ModifyOperation::File);
    EXPECT_FALSE(fs.operationVisitor()->visit(removal.staticCast<ModifyOperation>()));
    auto transfer = QSharedPointer<FileTransferOperation>::create(
        FileSystemTarget{&elsewhere, QStringLiteral("/a.mov")},
        FileSystemTarget{&localFs, local("a.mov")}, TransferOperation::Copy);
    EXPECT_FALSE(fs.operationVisitor()->visit(transfer));
    EXPECT_EQ(fs.activeOperationCount(), 0);
}

// The same operations on a file system whose link goes through a proxy that the test stops
// (the request stays in flight) and then kills (the link drops).
class ServerLinkDrops : public ServerOperations {
public:
    // Puts the proxy between the file system under test and the real server. The proxy is built
    // first, because the address of `proxied` contains the proxy's port; the inherited fs stays on
    // its direct route.
    ServerLinkDrops()
        : proxy(std::make_unique<test::PythonPeer>(
              "recording_ftp_proxy.py", std::vector<std::string>{std::to_string(server.port())})),
          proxied(QUrl(QStringLiteral("ftp://127.0.0.1:%1").arg(proxy->port())), &factory) {
        proxied.setUsername(QString::fromLatin1(test::kFtpUser));
        proxied.setPassword(QString::fromLatin1(test::kFtpPassword));
    }
    // The destructor's body runs before the members are destroyed, so the link is closed while
    // `proxied`, and the proxy if it is still held, exist.
    ~ServerLinkDrops() override { proxied.disconnectServer(); }

    void connectProxiedAndListRoot() {
        ASSERT_TRUE(proxied.connectToServer());
        ASSERT_TRUE(
            waitUntil([&] { return proxied.isConnectedToServer() && !proxied.isLoading(); }));
        // Made before the request, so that the signal of the arriving listing cannot be missed.
        // Its arrival, not the result of getDirectories, shows that the root is known.
        QSignalSpy changed(&proxied, &FileSystem::directoryChanged);
        QList<FileSystemDirectory> result;
        proxied.getDirectories(QStringLiteral("/"), result);
        ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty() && !proxied.isLoading(); }));
    }
    // Stops the proxy and waits until every thread of it has stopped, so that nothing sent
    // afterwards is forwarded.
    void stopProxy() { ASSERT_TRUE(proxy->stop()); }
    // SIGKILL also ends a process that is stopped, so this works after stopProxy(). Afterwards
    // `proxy` is null and must not be used again in the test.
    void dropLink() {
        ::kill(proxy->pid(), SIGKILL);
        proxy.reset();
    }

    // Declared before `proxied`, as members are initialised in the order of declaration and
    // `proxied` reads the port from it.
    std::unique_ptr<test::PythonPeer> proxy;
    ServerFileSystem proxied;
};

TEST_F(ServerLinkDrops, ARunningUploadFailsWithServerDisconnected) {
    connectProxiedAndListRoot();
    // 256 << 20 is 268435456 bytes, large enough that the upload is expected to be still running
    // when the link is dropped just after its first bytes.
    test::writeText(localDir.file("local/large.mov"), std::string(256 << 20, 'l'));
    auto upload = QSharedPointer<FileTransferOperation>::create(
        FileSystemTarget{&localFs, local("large.mov")},
        FileSystemTarget{&proxied, QStringLiteral("/large.mov")}, TransferOperation::Copy);
    upload->run();
    ASSERT_TRUE(waitUntil([&] { return upload->transferredBytes() > 0; }));
    dropLink();
    ASSERT_TRUE(waitUntil([&] { return upload->hasFinished(); }));
    EXPECT_EQ(upload->state(), RunnableOperation::Failed);
    // Looks for the text anywhere among the errors, so it does not fix how many there are or which
    // comes first.
    EXPECT_TRUE(errorTexts(*upload).contains("Server disconnected"));
    EXPECT_EQ(proxied.activeOperationCount(), 0);
    EXPECT_TRUE(waitUntil([&] { return !proxied.isLoading(); }));
    // The input goes once the client has given it back.
    EXPECT_TRUE(waitUntil([&] { return upload->input().isNull(); }));
}

struct InFlightCase {
    const char* name;
    // Builds the operation on the proxied file system, which exists only once the fixture does.
    std::function<QSharedPointer<RunnableOperation>(FileSystem*)> make;
};

class RequestsInFlight : public ServerLinkDrops,
                         public ::testing::WithParamInterface<InFlightCase> {};

// With the proxy stopped, the request cannot reach the server and no reply can come back. The
// operation can thus end through the dropped link alone, which makes the cause of the failure
// certain.
TEST_P(RequestsInFlight, FailWithServerDisconnectedWhenTheLinkDrops) {
    connectProxiedAndListRoot();
    // Made while the file system is idle, so its last entry tells whether loading was reported as
    // over once the operation had failed.
    QSignalSpy loading(&proxied, &FileSystem::isLoadingChanged);
    stopProxy();
    QSharedPointer<RunnableOperation> operation = GetParam().make(&proxied);
    operation->run();
    // Still running right after run(): the failure has to come from the drop, not from the start.
    ASSERT_TRUE(operation->isRunning());
    EXPECT_EQ(proxied.activeOperationCount(), 1);
    dropLink();
    ASSERT_TRUE(waitUntil([&] { return operation->hasFinished(); }));
    EXPECT_EQ(operation->state(), RunnableOperation::Failed);
    EXPECT_EQ(errorTexts(*operation).value(0), QStringLiteral("Server disconnected"));
    EXPECT_EQ(proxied.activeOperationCount(), 0);
    EXPECT_TRUE(waitUntil([&] { return !proxied.isLoading(); }));
    ASSERT_FALSE(loading.isEmpty());
    // The receivers of the signal must be told of the end as well; isLoading() turning false
    // without a signal would leave them showing a busy state.
    EXPECT_FALSE(loading.last().first().toBool());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RequestsInFlight,
    ::testing::Values(InFlightCase{"Removal",
                                   [](FileSystem* fs) {
                                       return modification(fs, "/clip.mov", ModifyOperation::Remove,
                                                           ModifyOperation::File);
                                   }},
                      InFlightCase{"Creation",
                                   [](FileSystem* fs) {
                                       return modification(fs, "/new", ModifyOperation::Create,
                                                           ModifyOperation::Directory);
                                   }},
                      InFlightCase{"Rename",
                                   [](FileSystem* fs) {
                                       return QSharedPointer<ModifyOperation>::create(
                                           FileSystemTarget{fs, QStringLiteral("/clip.mov")},
                                           QStringLiteral("other.mov"), ModifyOperation::File);
                                   }},
                      InFlightCase{"MoveInsideTheServer",
                                   [](FileSystem* fs) {
                                       return serverTransfer(fs, "/clip.mov", "/sub/",
                                                             TransferOperation::Move);
                                   }}),
    [](const ::testing::TestParamInfo<InFlightCase>& info) { return info.param.name; });

// The request is already on its way when the operation goes. What is tested is that the
// bookkeeping ends with the operation, while the late reply finds nothing left to call.
TEST_F(ServerLinkDrops, AnOperationDeletedBeforeItsResultTakesItsHandlersAlong) {
    connectProxiedAndListRoot();
    stopProxy();
    auto removal =
        modification(&proxied, "/clip.mov", ModifyOperation::Remove, ModifyOperation::File);
    removal->run();
    ASSERT_EQ(proxied.activeOperationCount(), 1);
    // Made after run(), so that what it records comes from the deletion and not from the start.
    QSignalSpy loading(&proxied, &FileSystem::isLoadingChanged);
    // Gives up the test's pointer to the operation. The count must drop at once, without waiting
    // for a reply, as the proxy is still stopped.
    removal.reset();
    EXPECT_EQ(proxied.activeOperationCount(), 0);
    EXPECT_FALSE(loading.isEmpty());

    // Starts before the proxy is woken, so that a message written when the late reply arrives
    // would be caught.
    test::QtMessageCapture capture;
    ::kill(proxy->pid(), SIGCONT);
    ASSERT_TRUE(waitUntil([&] { return !proxied.isLoading(); }));
    EXPECT_FALSE(capture.contains("Finished operation that was already deleted"));
    // Deleting the operation does not call back its request: once the proxy runs again, the server
    // still removes clip.mov.
    EXPECT_EQ(serverNames("/"), QStringList({"empty/", "sub/"}));
    // The next operation ends by its own result alone.
    auto creation =
        modification(&proxied, "/new", ModifyOperation::Create, ModifyOperation::Directory);
    creation->run();
    ASSERT_TRUE(waitUntil([&] { return creation->hasFinished(); }));
    EXPECT_EQ(creation->state(), RunnableOperation::Passed);
    // A handler left over from the deleted removal could lower the count a second time; zero after
    // a normal operation shows that the books balance.
    EXPECT_EQ(proxied.activeOperationCount(), 0);
}

TEST_F(ServerOperations, ARunningDownloadFailsWhenTheServerRestarts) {
    // The server crashes mid-transfer (frozen first), then starts again on its port.
    QSharedPointer<FileTransferOperation> download;
    std::vector<pid_t> processes;
    // A fatal failure inside the helper leaves the helper only, so this macro is needed to stop
    // the test before it uses a null download or an empty process list.
    ASSERT_NO_FATAL_FAILURE(downloadFrozenHalfWay(local("large.mov"), download, processes));
    // The processes are killed while frozen, so they get no chance to finish the file or to close
    // the session in an orderly way, as in a crash.
    for (pid_t pid : processes)
        ::kill(pid, SIGKILL);
    server.stop();
    ASSERT_TRUE(waitUntil([&] { return download->hasFinished(); }));
    EXPECT_EQ(download->state(), RunnableOperation::Failed);
    // The first error names the lost link, the same text as when the proxy is killed.
    EXPECT_EQ(errorTexts(*download).value(0), QStringLiteral("Server disconnected"));
    EXPECT_EQ(fs.activeOperationCount(), 0);
    server.start();
    ASSERT_TRUE(server.ready());
    // The test does not call connectToServer again: the file system has to restore the link by
    // itself once the server is back on its port.
    ASSERT_TRUE(waitUntil([&] { return fs.isConnectedToServer() && !fs.isLoading(); }, 60000));
    // Nothing of the broken download is left beside its destination.
    EXPECT_FALSE(std::filesystem::exists(localDir.file("local/large.mov")));
    // Hidden files are listed too, since a partial download could be kept under a hidden name that
    // the check for large.mov would miss.
    EXPECT_TRUE(QDir(local("")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The link serves again.
    EXPECT_TRUE(test::fileNames(files(QStringLiteral("/sub/"))).isEmpty());
}

// A download in place of an existing local file that is aborted, or whose server goes away,
// half way: the local file stays as it was, with nothing of the download beside it.
struct BrokenDownloadCase {
    const char* name;
    // True: the test aborts the operation while the server lives on. False: the server's processes
    // are killed and the operation is left to notice it.
    bool aborted;
};

class BrokenDownloads : public ServerOperations,
                        public ::testing::WithParamInterface<BrokenDownloadCase> {};

TEST_P(BrokenDownloads, LeaveTheLocalFileAsItWas) {
    // Content that differs from the download's, so that even a few bytes written over the file
    // would show.
    test::writeText(localDir.file("local/clip.mov"), "old bytes\n");
    QSharedPointer<FileTransferOperation> download;
    std::vector<pid_t> processes;
    ASSERT_NO_FATAL_FAILURE(downloadFrozenHalfWay(local("clip.mov"), download, processes));
    if (GetParam().aborted) {
        // Aborted while the server is still frozen, so that no further bytes come in between. The
        // processes are woken afterwards, so that the session can go on and the server can be shut
        // down normally.
        download->abort();
        for (pid_t pid : processes)
            ::kill(pid, SIGCONT);
    } else {
        for (pid_t pid : processes)
            ::kill(pid, SIGKILL);
        server.stop();
    }
    ASSERT_TRUE(waitUntil([&] { return download->hasFinished(); }));
    EXPECT_EQ(download->state(), RunnableOperation::Failed);
    // Once the client has given the file back.
    ASSERT_TRUE(waitUntil([&] { return download->output().isNull(); }));
    EXPECT_EQ(fileBytes(localDir.file("local/clip.mov")), QByteArray("old bytes\n"));
    // The old file must be the one entry left, hidden files included, so a temporary file beside
    // it would fail the comparison.
    EXPECT_EQ(QDir(local("")).entryList(QDir::Files | QDir::Hidden), QStringList{"clip.mov"});
}

INSTANTIATE_TEST_SUITE_P(Ways, BrokenDownloads,
                         ::testing::Values(BrokenDownloadCase{"AbortedByTheOperator", true},
                                           BrokenDownloadCase{"WithTheServerGone", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The names in the server's storage, hidden ones included, sorted.
QStringList servedNames(const test::PureFtpd& server) {
    // Reads the storage from the disk and not over FTP, so partial files that a listing might
    // leave out are seen. The sort is needed because directory_iterator promises no order.
    QStringList names;
    for (const auto& entry : std::filesystem::directory_iterator(server.served("")))
        names << QString::fromStdString(entry.path().filename().string());
    names.sort();
    return names;
}

// A storage of 4 MiB holding clip.mov, into which the operator uploads a larger clip.mov from
// the local disk through the operations queue, as the FILES page does.
class FullStorage : public test::ServerFileSystemTest {
public:
    // The limit is handed to the server's script. The upload prepared below has 16 MiB against 4
    // MiB of storage, so it must break off part of the way.
    FullStorage() : ServerFileSystemTest({"--storage-size", "4m"}) {
        test::writeText(server.served("clip.mov"), "old bytes\n");
        server.give("");
        test::writeText(localDir.file("clip.mov"), std::string(16 << 20, 'n'));
        // The notification manager is shared by the tests of the process. Clearing it lets the
        // tests count on finding exactly their own notification.
        NotificationManagerImpl::instance()->clear();
    }

    testing::TempDir localDir;
    LocalFileSystem localFs;
    OperationFactory operations;
    // Keeps the address of `operations`, which is therefore declared before it and destroyed after
    // it.
    FileSystemOperationsRunner runner{&operations};
};

TEST_F(FullStorage, AnUploadTellsTheServersReasonAndLeavesNothingOfItself) {
    ASSERT_TRUE(connectServer());
    directories(QStringLiteral("/"));
    // The path "/" is the folder to copy into, so the upload is aimed at the name clip.mov, which
    // the server holds already.
    const OperationPtr upload = runner.copy(
        &localFs, QString::fromStdString(localDir.file("clip.mov")), &fs, QStringLiteral("/"));
    ASSERT_TRUE(upload);
    ASSERT_TRUE(waitUntil([&] { return upload->hasFinished(); }));
    const auto* transfer = qobject_cast<const RunnableOperation*>(upload.data());
    ASSERT_TRUE(transfer);
    EXPECT_EQ(transfer->state(), RunnableOperation::Failed);
    // pure-ftpd's reply to a write the storage refused, under the step that failed.
    const auto notifications = NotificationManagerImpl::instance()->notifications();
    // One failed upload must give one notification, not one for each step that failed.
    ASSERT_EQ(notifications.size(), 1);
    EXPECT_EQ(notifications.first()->title(), QStringLiteral("<b>Transfer operation failed</b>"));
    // The line breaks on both sides make this a match of whole lines: the failed step, and the
    // server's own words directly below it.
    EXPECT_TRUE(notifications.first()->details().contains(
        QStringLiteral("\nUploading file failed:\nError during write to file\n")))
        << notifications.first()->details().toStdString();
    // The server keeps its clip.mov, and nothing of the upload.
    ASSERT_TRUE(waitUntil([&] { return !fs.isLoading(); }));
    EXPECT_EQ(servedNames(server), QStringList{"clip.mov"});
    // The old bytes must be intact, so the failed upload cannot have written into the existing
    // file.
    EXPECT_EQ(fileBytes(server.served("clip.mov")), QByteArray("old bytes\n"));
}

// A storage of 24 MiB into which the operator uploads a folder of three clips of 12 MiB: the
// first two fit, the third breaks off. The folder's line gives the part of it that arrived (the
// two clips and what its line gives of the third), not all of it.
class FullFolderStorage : public test::ServerFileSystemTest {
public:
    // 12 << 20 is 12582912 bytes. Three clips make 36 MiB, of which the 24 MiB storage can take
    // two.
    static constexpr int kClipBytes = 12 << 20;

    FullFolderStorage() : ServerFileSystemTest({"--storage-size", "24m"}) {
        server.give("");
        std::filesystem::create_directories(localDir.file("shots"));
        // Fills each clip with the first letter of its name: a.mov with 'a', b.mov with 'b', c.mov
        // with 'c'.
        for (const char* name : {"a.mov", "b.mov", "c.mov"})
            test::writeText(localDir.file(std::string("shots/") + name),
                            std::string(kClipBytes, name[0]));
        NotificationManagerImpl::instance()->clear();
    }

    testing::TempDir localDir;
    LocalFileSystem localFs;
    OperationFactory operations;
    FileSystemOperationsRunner runner{&operations};
};

TEST_F(FullFolderStorage, TheFolderLineGivesThePartThatArrived) {
    ASSERT_TRUE(connectServer());
    directories(QStringLiteral("/"));
    // Copies the folder itself, not its content, so the clips arrive below /shots.
    const OperationPtr upload = runner.copy(
        &localFs, QString::fromStdString(localDir.file("shots")), &fs, QStringLiteral("/"));
    ASSERT_TRUE(upload);
    ASSERT_TRUE(waitUntil([&] { return upload->hasFinished(); }));
    const auto* folder = qobject_cast<const RunnableOperation*>(upload.data());
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->state(), RunnableOperation::Failed);
    ASSERT_TRUE(waitUntil([&] { return !fs.isLoading(); }));
    // The server keeps the two clips that fitted, and nothing of the third.
    EXPECT_EQ(test::lftpNames(server.port(), "/shots"), (QStringList{"a.mov", "b.mov"}));
    // The second clip has its full size, so it was not cut short when the storage filled up.
    EXPECT_EQ(std::filesystem::file_size(server.served("shots/b.mov")), size_t(kClipBytes));

    const auto notifications = NotificationManagerImpl::instance()->notifications();
    ASSERT_EQ(notifications.size(), 1);
    const QString details = notifications.first()->details();
    // Captures the whole percentage from the folder's line. The total, 36.0 MiB, is that of the
    // three clips together, so the line has to count the clip that did not fit as well.
    const QRegularExpression folderLine(
        QStringLiteral("Directory transfer interrupted</b> at (\\d+)% of 36.0 MiB"));
    const QRegularExpressionMatch folderFigure = folderLine.match(details);
    ASSERT_TRUE(folderFigure.hasMatch()) << details.toStdString();
    const int shown = folderFigure.captured(1).toInt();
    // At least the two clips that arrived whole, and not all of it.
    EXPECT_GE(shown, 67) << details.toStdString();
    EXPECT_LT(shown, 100) << details.toStdString();
    // The third clip's own line, where it gives one, agrees with the folder's.
    const QRegularExpressionMatch fileFigure =
        QRegularExpression(QStringLiteral("aborted</b> at (\\d+)% of 12.0 MiB")).match(details);
    // The file's own line is optional; without it, the bounds above are the whole check.
    if (fileFigure.hasMatch()) {
        // The two whole clips count as 2.0 and the third by its own percentage. At 40% that gives
        // (2.0 + 0.4) / 3.0 * 100.0 = 80. The tolerance of 1.0 is there because both figures are
        // shown as whole percents.
        const double expected = (2.0 + fileFigure.captured(1).toInt() / 100.0) / 3.0 * 100.0;
        EXPECT_NEAR(shown, expected, 1.0) << details.toStdString();
    }
}

// A server whose refusal of an upload reads like markup: the operation's error shows it as
// the text it is.
TEST(ServerRefusals, AreRecordedAsTextNotMarkup) {
    // A scripted peer takes the place of pure-ftpd, so that the wording of the refusal is under
    // the test's control.
    test::PythonPeer peer("scripted_ftp_peer.py", {"refuse_store"});
    test::FtpClientFactory clients;
    ServerFileSystem fs(QUrl(QStringLiteral("ftp://127.0.0.1:%1").arg(peer.port())), &clients);
    fs.setUsername(QStringLiteral("u"));
    fs.setPassword(QStringLiteral("p"));
    ASSERT_TRUE(fs.connectToServer());
    ASSERT_TRUE(waitUntil([&] { return fs.isConnectedToServer() && !fs.isLoading(); }));
    testing::TempDir localDir;
    test::writeText(localDir.file("clip.mov"), "some bytes");
    LocalFileSystem localFs;
    auto upload = QSharedPointer<FileTransferOperation>::create(
        FileSystemTarget{&localFs, QString::fromStdString(localDir.file("clip.mov"))},
        FileSystemTarget{&fs, QStringLiteral("/clip.mov")}, TransferOperation::Copy);
    upload->run();
    ASSERT_TRUE(waitUntil([&] { return upload->hasFinished(); }));
    EXPECT_EQ(upload->state(), RunnableOperation::Failed);
    // The server's text follows the failed step on a line of its own with <, > and & escaped, so a
    // viewer that renders markup shows the tags as characters instead of bold text.
    EXPECT_EQ(errorTexts(*upload).value(0),
              QStringLiteral("Uploading file failed:\n&lt;b&gt;Quota&lt;/b&gt; exceeded &amp; "
                             "file dropped"));
    // Closes the link while the peer and the client factory, both declared before `fs`, still
    // exist.
    fs.disconnectServer();
}

} // namespace
} // namespace tessarine
