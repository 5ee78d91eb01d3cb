// The drop handler on the local disk: which drops it refuses as a whole, which items it skips,
// moves within the disk, and that nothing existing is replaced before the operator agrees.
#include "files_tab_fixture.h"

#include "common/files/filesystemdrophandler.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tessarine::test {
namespace {

// Builds one dragged item as the drop handler reads it from the JSON. The name is the last part of
// the path, so a path ending in a slash, such as "from//sub/", gets an empty name. Nothing is
// checked against the disk, which lets a test claim a folder is a file or name a source that does
// not exist.
QJsonObject row(const std::string& path, bool isDirectory = false,
                const QString& fileSystem = QStringLiteral("local")) {
    const QString text = QString::fromStdString(path);
    return {{"name", QFileInfo(text).fileName()},
            {"path", text},
            {"duration", 0},
            {"isDirectory", isDirectory},
            {"fileSystem", fileSystem},
            {"isPlayable", false}};
}

// The rows travel as JSON text inside the map, not as a nested list, with the kind beside them
// under its own key. The refusal cases rely on this to spoil one entry while the other stays
// valid.
QVariantMap mimeOf(const QJsonArray& rows, const QString& kind = QStringLiteral("media")) {
    return {{"application/type", kind},
            {"application/json", QString::fromUtf8(QJsonDocument(rows).toJson())}};
}

// Answers every request with an operation but the ones it is told to refuse, and remembers
// what was asked.
class RecordingOperations : public FileSystemOperations {
public:
    explicit RecordingOperations(QString scratch) : scratch_(std::move(scratch)) {}
    QStringList asked;
    // Zero-based index of the request to refuse. The default of -1 matches no request, because the
    // index compared with it is at least 0.
    int refuseCall = -1;

    // The queries and the operations other than move and copy give empty results and are not
    // recorded.
    OperationPtrList allOperations() const override { return {}; }
    OperationPtrList activeOperations() const override { return {}; }
    OperationPtrList pendingOperations() const override { return {}; }
    OperationPtrList finishedOperations() const override { return {}; }
    OperationPtrList findOperations(const FileSystem*) const override { return {}; }
    OperationPtrList findOperations(const FileSystem*, QString) const override { return {}; }
    OperationPtrList findOperations(QString) const override { return {}; }
    OperationPtr rename(FileSystem*, QString, QString) override { return {}; }
    OperationPtr remove(FileSystem*, QString) override { return {}; }
    OperationPtr createDirectory(FileSystem*, QString) override { return {}; }
    OperationPtr createFile(FileSystem*, QString) override { return {}; }
    // Only the two paths go into the record; the file systems passed along are ignored.
    OperationPtr move(FileSystem*, QString from, FileSystem*, QString to) override {
        return answer(QStringLiteral("move ") + from + QStringLiteral(" -> ") + to);
    }
    OperationPtr copy(FileSystem*, QString from, FileSystem*, QString to) override {
        return answer(QStringLiteral("copy ") + from + QStringLiteral(" -> ") + to);
    }

private:
    // The request is recorded before the decision, so a refused one also appears in the list.
    // After the first request the size is 1 and its index 0; with refuseCall at 1 the second
    // request is recorded and then answered with null.
    OperationPtr answer(const QString& request) {
        asked << request;
        if (asked.size() - 1 == refuseCall)
            return {};
        // Any live operation will do: the handler only tests it for null.
        return Session::fileSystemOperations()->createFile(
            Session::fileSystemProvider()->getLocalFileSystem(),
            scratch_ + QString::number(asked.size()) + QStringLiteral(".mov"));
    }
    // A path prefix, not a folder: the request's number and ".mov" are appended directly, so
    // "made-" gives "made-1.mov" for the first accepted request.
    QString scratch_;
};

// Runs a handler on the session's own local file system and operation queue, with sources and
// targets kept below a temporary folder.
class DropHandlerTest : public ::testing::Test {
protected:
    // Each source has its own content, so a test can tell a moved file from one that was already
    // at the target. The target folder starts empty.
    void SetUp() override {
        writeFile(folder("from/a.mov"), "new a");
        writeFile(folder("from/b.mov"), "new b");
        writeFile(folder("from/sub/c.mov"), "new c");
        std::filesystem::create_directories(folder("to"));
    }
    std::string folder(const std::string& below) const { return tempDir_.file(below); }
    QString path(const std::string& below) const { return QString::fromStdString(folder(below)); }
    // Converted to QObject* so that the variant holds the same type as the one made from a plain
    // QObject in the refusal cases.
    static QVariant localTarget() {
        return QVariant::fromValue<QObject*>(Session::fileSystemProvider()->getLocalFileSystem());
    }
    // The queue belongs to the session and may already hold operations from elsewhere, so the
    // tests compare with a count taken beforehand and do not expect zero.
    static qsizetype queued() { return Session::fileSystemOperations()->allOperations().size(); }

    // Declared before the handler, so the folder is destroyed after it.
    testing::TempDir tempDir_;
    FileSystemDropHandler handler_{Session::fileSystemProvider(), Session::fileSystemOperations()};
};

TEST_F(DropHandlerTest, RefusedDropsQueueNothing) {
    QObject notAFileSystem;
    // The one valid row that the cases share, so that what fails is the part each case changes.
    const QJsonArray good{row(folder("from/a.mov"))};
    const QString json = QString::fromUtf8(QJsonDocument(good).toJson());
    struct Case {
        const char* what;
        QVariantMap mime;
        QVariant target;
        QString targetPath;
    };
    const QString to = path("to/");
    // Each case must be refused as a whole. The one that pairs a valid a.mov with a row of an
    // unknown file system shows that a single bad row is enough: a.mov must not be queued either.
    const Case cases[] = {
        {"no drag text", {{"application/type", "media"}}, localTarget(), to},
        {"no kind", {{"application/json", json}}, localTarget(), to},
        {"slots of the media view", mimeOf(good, "slot"), localTarget(), to},
        {"a storage", mimeOf(good, "storage"), localTarget(), to},
        {"kind in capitals", mimeOf(good, "Media"), localTarget(), to},
        {"text that is no JSON", {{"application/type", "media"}, {"application/json", "[{"}},
         localTarget(), to},
        {"an object instead of an array",
         {{"application/type", "media"}, {"application/json", "{\"name\": \"a.mov\"}"}},
         localTarget(), to},
        {"an unknown file system", mimeOf({row(folder("from/a.mov"), false, "elsewhere")}),
         localTarget(), to},
        {"one good and one of no file system",
         mimeOf({row(folder("from/a.mov")), row(folder("from/b.mov"), false, "unknown")}),
         localTarget(), to},
        {"a file said to be a folder", mimeOf({row(folder("from/a.mov"), true)}), localTarget(),
         to},
        {"a folder said to be a file", mimeOf({row(folder("from/sub"), false)}), localTarget(), to},
        {"a source that is gone", mimeOf({row(folder("from/gone.mov"))}), localTarget(), to},
        {"a target folder that is gone", mimeOf(good), localTarget(), path("to/gone/")},
        {"a target that is no file system", mimeOf(good), QVariant::fromValue(&notAFileSystem),
         to},
        {"no target at all", mimeOf(good), QVariant(), to},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype before = queued();
        // A new spy for each case, so a signal is counted against the case that caused it. A
        // refused drop must not ask about replacing anything.
        QSignalSpy asked(&handler_, &FileSystemDropHandler::replaceConfirmationRequested);
        EXPECT_FALSE(handler_.dropMimeData(c.mime, c.target, c.targetPath));
        EXPECT_EQ(queued(), before);
        EXPECT_TRUE(asked.isEmpty());
    }
    EXPECT_TRUE(exists(folder("from/a.mov")));
}

// Leaving an item where it is counts as success: these drops return true although nothing is
// queued, unlike the refused ones, which return false.
TEST_F(DropHandlerTest, DropsWithinTheDiskMoveAndSkipWhatStaysInPlace) {
    const qsizetype before = queued();
    // Dropped on the folder that holds them, written plainly and through "..": no-ops.
    EXPECT_TRUE(handler_.dropMimeData(mimeOf({row(folder("from/a.mov")), row(folder("from/sub"), true)}),
                                      localTarget(), path("from/")));
    // The target "to/../from/./" names the folder "from" again, so the handler has to compare
    // resolved folders and not the text of the paths.
    EXPECT_TRUE(handler_.dropMimeData(mimeOf({row(folder("from/a.mov"))}), localTarget(),
                                      path("to/../from/./")));
    // A folder dropped on itself.
    EXPECT_TRUE(handler_.dropMimeData(mimeOf({row(folder("from/sub"), true)}), localTarget(),
                                      path("from/sub")));
    // An empty array is still a valid drop with nothing to do, unlike text that is no array.
    EXPECT_TRUE(handler_.dropMimeData(mimeOf({}), localTarget(), path("to/")));
    EXPECT_EQ(queued(), before);

    // An element that is no object is passed over; the rest move.
    QJsonArray rows{42, row(folder("from/a.mov")), row(folder("from//sub/"), true)};
    // Of the three elements the number 42 is skipped, so two operations are added. The target has
    // no trailing slash here, and the folder is written with a doubled and a trailing slash.
    EXPECT_TRUE(handler_.dropMimeData(mimeOf(rows), localTarget(), path("to")));
    EXPECT_EQ(queued(), before + 2);
    // The operations run after the drop has returned, so the result is waited for. A move is
    // complete when the target exists and the source is gone.
    ASSERT_TRUE(waitFor([&] {
        return exists(folder("to/a.mov")) && exists(folder("to/sub/c.mov")) &&
               !exists(folder("from/a.mov")) && !exists(folder("from/sub"));
    }));
    EXPECT_EQ(readFile(folder("to/a.mov")), "new a");
}

TEST_F(DropHandlerTest, ReplacingAnExistingItemWaitsForTheOperatorsYes) {
    // Two of the three dropped items now collide, one file and one folder, while b.mov has no
    // counterpart in the target.
    writeFile(folder("to/a.mov"), "old a");
    std::filesystem::create_directories(folder("to/sub"));
    QSignalSpy asked(&handler_, &FileSystemDropHandler::replaceConfirmationRequested);
    const QVariantMap mime =
        mimeOf({row(folder("from/a.mov")), row(folder("from/b.mov")), row(folder("from/sub"), true)});
    const qsizetype before = queued();

    // The return value is false although the drop is valid, because nothing has been done yet; the
    // signal tells this apart from a refusal.
    EXPECT_FALSE(handler_.dropMimeData(mime, localTarget(), path("to/")));
    EXPECT_EQ(queued(), before) << "nothing may be queued before the operator agrees";
    ASSERT_EQ(asked.size(), 1);
    // Argument 3 lists just the colliding names, so b.mov is absent. Arguments 0 to 2 are the drag
    // data, the target and the target path, enough to repeat the drop.
    EXPECT_EQ(asked.first().at(3).toStringList(), QStringList({"a.mov", "sub"}));
    EXPECT_EQ(asked.first().at(0).toMap(), mime);
    EXPECT_EQ(readFile(folder("to/a.mov")), "old a");

    // The same drop, agreed to.
    const QList<QVariant> request = asked.first();
    // The drop is repeated from the signal's own arguments, which shows that the handler need not
    // remember the pending request.
    EXPECT_TRUE(handler_.dropMimeDataReplacing(request.at(0).toMap(), request.at(1),
                                               request.at(2).toString()));
    // Agreeing queues the whole drop: the two colliding items and b.mov make three.
    EXPECT_EQ(queued(), before + 3);
    EXPECT_TRUE(waitFor([&] { return exists(folder("to/b.mov")); }));
}

TEST_F(DropHandlerTest, RefusalByTheQueueStopsAtThatItemAndKeepsTheEarlierOnes) {
    RecordingOperations recording(path("made-"));
    // Index 1 is the second request, the one for b.mov.
    recording.refuseCall = 1;
    FileSystemDropHandler handler(Session::fileSystemProvider(), &recording);
    writeFile(folder("from/d.mov"), "d");
    // The result is false even though a.mov was accepted before the refusal.
    EXPECT_FALSE(handler.dropMimeData(
        mimeOf({row(folder("from/a.mov")), row(folder("from/b.mov")), row(folder("from/d.mov"))}),
        localTarget(), path("to/")));
    // Two requests for three rows: the handler stopped at b.mov and never asked for d.mov.
    ASSERT_EQ(recording.asked.size(), 2);
    // The request carries the target folder with its trailing slash, not the full path of the new
    // file.
    EXPECT_EQ(recording.asked.at(0), "move " + path("from/a.mov") + " -> " + path("to/"));
    EXPECT_EQ(recording.asked.at(1), "move " + path("from/b.mov") + " -> " + path("to/"));
}

TEST_F(DropHandlerTest, DropDragReadsTheDragsMimeData) {
    QObject drag;
    // A dynamic property on a plain object is enough, since the handler reads the drag's data by
    // property name.
    drag.setProperty("mimeData", mimeOf({row(folder("from/b.mov"))}));
    EXPECT_TRUE(handler_.dropDrag(QVariant::fromValue(&drag), localTarget(), path("to/")));
    EXPECT_TRUE(waitFor([&] { return exists(folder("to/b.mov")); }));

    // Three unusable drags follow: an object without the property, no object at all, and a
    // property that holds text where a map is needed.
    QObject empty;
    EXPECT_FALSE(handler_.dropDrag(QVariant::fromValue(&empty), localTarget(), path("to/")));
    EXPECT_FALSE(handler_.dropDrag(QVariant(), localTarget(), path("to/")));
    empty.setProperty("mimeData", QStringLiteral("not a map"));
    EXPECT_FALSE(handler_.dropDrag(QVariant::fromValue(&empty), localTarget(), path("to/")));
}

} // namespace
} // namespace tessarine::test
