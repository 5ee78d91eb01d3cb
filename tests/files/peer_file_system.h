/*
 * Plays one side of a file transfer from a map of path to bytes. A visit only connects to the
 * operation; the bytes move when the operation starts, after which this side reports itself ready.
 * The other side's report then closes the operation. A test therefore fills the map and picks the
 * outcome before the start, and reads an upload back from the same map.
 */
#pragma once
// Test helper: the far end of a transfer with the local disk, in place of the server's
// storage. Its files live in memory; it writes a download into the operation's output, or
// reads an upload from its input, in chunks with progress, reports its own end as told
// (success, failure after half the bytes, or nothing: stalled), and finishes or aborts the
// operation once both ends have reported, as the server's file system does.
#include "common/filesystem/filesystem.h"
#include "common/filesystem/operationvisitor.h"
#include "common/files/filetransferoperation.h"

#include <QtCore/QIODevice>
#include <QtCore/QMap>

namespace tessarine::test {

class PeerFileSystem : public FileSystem, public OperationVisitor {
public:
    enum class Outcome { Succeed, FailHalfway, StallHalfway };

    QMap<QString, QByteArray> files;
    // Read when the transfer runs, not at the visit, so it can still be changed between the two.
    Outcome outcome = Outcome::Succeed;
    // Sets the step of a download only; an upload is read in one go. It must not be 0, as the
    // content size is divided by it.
    int chunks = 4;

    QString fileSystemName() const override { return QStringLiteral("Peer files"); }
    QString defaultRootPath() const override { return QStringLiteral("/"); }
    bool isReady() const override { return true; }
    bool isLoading() const override { return false; }
    bool getDirectories(QString, QList<FileSystemDirectory>&) override { return false; }
    bool getFiles(QString, QList<FileSystemFile>&) override { return false; }
    ItemType getType(QString path) override { return files.contains(path) ? File : Unknown; }
    bool requestMetadata(QString, FileMetadata&) override { return false; }
    bool isValidDirectoryPath(QString) const override { return false; }
    OperationVisitor* operationVisitor() override { return this; }
    void print(QDebug& debug) const override {
        QDebugStateSaver saver(debug);
        debug.noquote() << "PEER_FS";
    }

    bool visit(QSharedPointer<DirectoryTransferOperation>) override { return false; }
    bool visit(QSharedPointer<ModifyOperation>) override { return false; }
    bool visit(QSharedPointer<RecursiveRemoveOperation>) override { return false; }
    bool visit(QSharedPointer<FileTransferOperation> operation) override {
        const bool download =
            operation->from().fileSystem == this && operation->to().fileSystem != this;
        const bool upload =
            operation->to().fileSystem == this && operation->from().fileSystem != this;
        // Exactly one end must be this file system: a transfer within it, or one that does not
        // touch it, is refused.
        if (!download && !upload)
            return false;
        // The handlers are stored with the operation's own connections, so a strong pointer in
        // them would keep the operation alive for good.
        const QWeakPointer<FileTransferOperation> weak = operation;
        QObject::connect(operation.data(), &BaseOperation::operationStarted, this,
                         [this, weak, download] {
                             if (const auto transfer = weak.toStrongRef())
                                 download ? sendDownload(*transfer) : receiveUpload(*transfer);
                         });
        const FileSystemTarget otherEnd = download ? operation->to() : operation->from();
        QObject::connect(operation.data(), &RunnableOperation::targetIsReady, this,
                         [weak, otherEnd](const FileSystemTarget& target, bool) {
                             // This side's own report is passed over here; the operation is closed
                             // on the other end's report, and only if isReady() then holds.
                             const auto transfer = weak.toStrongRef();
                             bool allSucceeded = false;
                             if (!transfer || target != otherEnd ||
                                 !transfer->isReady(&allSucceeded))
                                 return;
                             if (allSucceeded)
                                 transfer->finish();
                             else
                                 transfer->abort();
                         });
        return true;
    }

private:
    qsizetype bytesToMove(qsizetype size) const {
        // Integer halves: 5 bytes give 2 for both the failing and the stalling outcome.
        return outcome == Outcome::Succeed ? size : size / 2;
    }

    void report(FileTransferOperation& transfer, qsizetype done, qsizetype total) {
        transfer.setTransferredBytes(static_cast<size_t>(done));
        transfer.setTotalSizeBytes(static_cast<size_t>(total));
        // An empty upload has a total of 0 and counts as complete, which also avoids dividing by
        // zero.
        transfer.setProgress(total ? double(done) / double(total) : 1.0);
    }

    void sendDownload(FileTransferOperation& transfer) {
        const QByteArray content = files.value(transfer.from().fullPath);
        const qsizetype end = bytesToMove(content.size());
        // At least 1, or content shorter than the chunk count would never advance. With 10 bytes
        // and 4 chunks the step is 2, so five writes; failing halfway, the writes end at 2, 4 and
        // 5.
        const qsizetype step = std::max<qsizetype>(1, content.size() / chunks);
        for (qsizetype done = 0; done < end;) {
            const qsizetype next = std::min(end, done + step);
            transfer.output()->write(content.mid(done, next - done));
            done = next;
            report(transfer, done, content.size());
        }
        // Stalled, this end never reports. An empty or unknown path skips the loop and still
        // reports here, without any progress.
        if (outcome != Outcome::StallHalfway)
            transfer.setReady(transfer.from(), outcome == Outcome::Succeed);
    }

    void receiveUpload(FileTransferOperation& transfer) {
        QIODevice* input = transfer.input().data();
        const qsizetype size = input->size();
        const QByteArray content = input->read(bytesToMove(size));
        // The part read is stored under the target path even when the upload then fails or stalls.
        files.insert(transfer.to().fullPath, content);
        report(transfer, content.size(), size);
        if (outcome != Outcome::StallHalfway)
            transfer.setReady(transfer.to(), outcome == Outcome::Succeed);
    }
};

} // namespace tessarine::test
