#pragma once
// Test helper: a file system whose listings are set by the test and whose operation visitor
// records every visit and answers as told, so that a test sees the operations' state machine
// alone.
#include "common/filesystem/filesystem.h"
#include "common/filesystem/operationvisitor.h"
#include "common/files/directorytransferoperation.h"
#include "common/files/filetransferoperation.h"
#include "common/files/modifyoperation.h"
#include "common/files/recursiveremoveoperation.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

namespace tessarine::test {

class ScriptedFileSystem : public FileSystem, public OperationVisitor {
public:
    explicit ScriptedFileSystem(QString name = QStringLiteral("Scripted files"))
        : name_(std::move(name)) {}

    // Listings by folder path; a folder without an entry cannot be listed.
    QMap<QString, QList<FileSystemDirectory>> directories;
    QMap<QString, QList<FileSystemFile>> files;
    QStringList askedPaths;

    // What visit answers, whether the file system offers its visitor at all, and the visits.
    bool acceptVisits = true;
    // What isReady and isLoading answer.
    bool ready = true;
    bool loading = false;
    bool offerVisitor = true;
    QStringList visits;
    QList<QSharedPointer<RunnableOperation>> visited;

    QString fileSystemName() const override { return name_; }
    QString defaultRootPath() const override { return QStringLiteral("/"); }
    bool isReady() const override { return ready; }
    bool isLoading() const override { return loading; }
    bool getDirectories(QString directoryPath, QList<FileSystemDirectory>& result) override {
        askedPaths << QStringLiteral("dirs ") + directoryPath;
        if (!directories.contains(directoryPath))
            return false;
        result = directories.value(directoryPath);
        return true;
    }
    bool getFiles(QString directoryPath, QList<FileSystemFile>& result) override {
        askedPaths << QStringLiteral("files ") + directoryPath;
        if (!files.contains(directoryPath))
            return false;
        result = files.value(directoryPath);
        return true;
    }
    ItemType getType(QString) override { return Unknown; }
    bool requestMetadata(QString, FileMetadata&) override { return false; }
    bool isValidDirectoryPath(QString directoryPath) const override {
        return directories.contains(directoryPath);
    }
    OperationVisitor* operationVisitor() override { return offerVisitor ? this : nullptr; }
    void print(QDebug& debug) const override {
        QDebugStateSaver saver(debug);
        debug.noquote() << "SCRIPTED_FS";
    }

    bool visit(QSharedPointer<DirectoryTransferOperation> operation) override {
        return record(QStringLiteral("directory transfer"), operation);
    }
    bool visit(QSharedPointer<FileTransferOperation> operation) override {
        return record(QStringLiteral("file transfer"), operation);
    }
    bool visit(QSharedPointer<ModifyOperation> operation) override {
        return record(QStringLiteral("modification"), operation);
    }
    bool visit(QSharedPointer<RecursiveRemoveOperation> operation) override {
        return record(QStringLiteral("recursive removal"), operation);
    }

private:
    bool record(const QString& kind, QSharedPointer<RunnableOperation> operation) {
        visits << kind;
        visited << operation;
        return acceptVisits;
    }

    QString name_;
};

} // namespace tessarine::test
