// The folder transfer's plan: the listed tree becomes folder creations and file transfers
// under the destination, every folder before its content; names from a peer's listing that
// would lead outside the destination are refused, and an entry for which no operation can be
// made fails the whole transfer instead of being used as nothing.
#include "common/files/directorytransferoperation.h"
#include "common/files/filetransferoperation.h"
#include "common/files/modifyoperation.h"
#include "common/files/operationfactory.h"

#include "scripted_file_system.h"
#include "wait_until.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

using Item = RecursiveDirectoryLister::DirectoryItem;

// Folders end with "/", anything else is a file, except names holding "unknown".
class TypedFileSystem : public test::ScriptedFileSystem {
public:
    ItemType getType(QString path) override {
        if (path.contains("unknown"))
            return Unknown;
        return path.endsWith('/') ? Directory : File;
    }
};

Item entry(const QString& name, FileSystem::ItemType type, qint64 size = 0,
           QList<Item> children = {}) {
    Item item;
    item.name = name;
    item.type = type;
    item.size = size;
    item.children = std::move(children);
    return item;
}

// "kind destination" of what createSubOperation made for each path, "refused" for none.
QStringList plan(DirectoryTransferOperation& transfer, Item& root) {
    QStringList made;
    for (const FileSystemPath& path : transfer.getPathList(root)) {
        const auto operation = transfer.createSubOperation(path);
        if (const auto file = operation.objectCast<FileTransferOperation>())
            made << "transfer " + file->from().fullPath + " -> " + file->to().fullPath;
        else if (const auto modify = operation.objectCast<ModifyOperation>())
            made << "mkdir " + modify->target().fullPath;
        else
            made << "refused " + path.path;
    }
    return made;
}

class DirectoryTransferPlan : public ::testing::Test {
protected:
    TypedFileSystem source, destination;
    OperationFactory factory;
};

TEST_F(DirectoryTransferPlan, FoldersBeforeTheirContentUnderTheDestination) {
    for (const QString& from : {QStringLiteral("/media/show"), QStringLiteral("/media/show/")}) {
        SCOPED_TRACE(from.toStdString());
        auto transfer = QSharedPointer<DirectoryTransferOperation>::create(
            FileSystemTarget{&source, from}, FileSystemTarget{&destination, "/backup"},
            TransferOperation::Copy, &factory);
        Item root = entry(
            "show", FileSystem::Directory, 30,
            {entry("stills", FileSystem::Directory, 10, {entry("a.png", FileSystem::File, 10)}),
             entry("clip.mov", FileSystem::File, 20)});
        EXPECT_EQ(plan(*transfer, root),
                  QStringList({"mkdir /backup/show/", "mkdir /backup/show/stills/",
                               "transfer /media/show/stills/a.png -> /backup/show/stills/a.png",
                               "transfer /media/show/clip.mov -> /backup/show/clip.mov"}));
        EXPECT_EQ(transfer->totalSizeBytes(), 30u);
    }
}

TEST_F(DirectoryTransferPlan, NamesLeadingOutsideTheDestinationAreRefused) {
    auto transfer = QSharedPointer<DirectoryTransferOperation>::create(
        FileSystemTarget{&source, "/media/show"}, FileSystemTarget{&destination, "/backup/"},
        TransferOperation::Copy, &factory);
    Item root = entry(
        "show", FileSystem::Directory, 0,
        {entry("..", FileSystem::Directory, 0, {entry("target.mov", FileSystem::File)}),
         entry("ok.mov", FileSystem::File), entry("x/../../target.mov", FileSystem::File),
         entry("../../escape.mov", FileSystem::File), entry("sub/inner.mov", FileSystem::File),
         entry(QStringLiteral("nul") + QChar(0) + "x.mov", FileSystem::File)});
    const QStringList made = plan(*transfer, root);
    EXPECT_EQ(made.value(0), "mkdir /backup/show/");
    EXPECT_EQ(made.value(1), "refused /media/show/../");
    EXPECT_EQ(made.value(2), "transfer /media/show/ok.mov -> /backup/show/ok.mov");
    for (int i = 3; i < made.size(); ++i)
        EXPECT_TRUE(made[i].startsWith("refused ")) << made[i].toStdString();
    EXPECT_EQ(made.size(), 7);
    EXPECT_FALSE(transfer->errors().isEmpty());
}

TEST_F(DirectoryTransferPlan, EntryWithoutOperationFailsTheTransfer) {
    source.directories.insert("/media/show/", {});
    source.files.insert("/media/show/", {});
    FileSystemFile odd;
    odd.name = "unknown.mov";
    odd.sizeBytes = 4;
    odd.directory = {"show", "/media/show/"};
    FileSystemFile fine = odd;
    fine.name = "fine.mov";
    source.files["/media/show/"] = {fine, odd};
    auto transfer = QSharedPointer<DirectoryTransferOperation>::create(
        FileSystemTarget{&source, "/media/show"}, FileSystemTarget{&destination, "/backup/"},
        TransferOperation::Copy, &factory);
    transfer->run();
    ASSERT_EQ(transfer->state(), RunnableOperation::Running);
    // The scripted file systems take every operation; the test ends the sub-operations.
    ASSERT_TRUE(test::waitUntil([&] {
        for (const auto& visited : destination.visited + source.visited)
            if (visited != transfer && visited->isRunning())
                visited->finish();
        return transfer->hasFinished();
    }));
    EXPECT_EQ(transfer->state(), RunnableOperation::Failed);
    QStringList messages;
    for (const OperationError& error : transfer->errors())
        messages << error.message;
    EXPECT_TRUE(messages.join('\n').contains("unknown.mov")) << messages.join('\n').toStdString();
    // Nothing ran: the plan is checked whole before the first entry starts.
    EXPECT_EQ(destination.visits.count("modification"), 0);
}

} // namespace
} // namespace tessarine
