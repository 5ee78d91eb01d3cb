#pragma once
// Turns a drop of file-browser rows on a folder into file operations: moves within one file
// system, copies between the local disk and the server. A drop that would replace anything
// existing in the target folder is queued only once the operator has confirmed it.
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

namespace tessarine {

class FileSystemOperations;
class FileSystemProvider;
class FileSystemDropHandlerPrivate;

class VEY_EXPORT FileSystemDropHandler : public QObject {
    Q_OBJECT
public:
    // Owns neither.
    FileSystemDropHandler(FileSystemProvider* provider, FileSystemOperations* operations,
                          QObject* parent = nullptr);
    ~FileSystemDropHandler() override;

    // drag: the QML Drag attached object of the dragged item; its "mimeData" is dropped.
    Q_INVOKABLE bool dropDrag(QVariant drag, QVariant targetFileSystem, QString targetPath);
    // True when every entry was queued or skipped. False when the drop is refused, and when it
    // waits: for the target folder's listing, or for the operator to confirm replacing what
    // exists there (replaceConfirmationRequested).
    Q_INVOKABLE bool dropMimeData(QVariantMap mime, QVariant targetFileSystem, QString targetPath);
    // The same drop once the operator has agreed that existing items are replaced.
    Q_INVOKABLE bool dropMimeDataReplacing(QVariantMap mime, QVariant targetFileSystem,
                                           QString targetPath);

Q_SIGNALS:
    // Nothing of the drop is queued yet; existingNames are the items of the target folder it
    // would replace.
    void replaceConfirmationRequested(QVariantMap mime, QVariant targetFileSystem,
                                      QString targetPath, QStringList existingNames);

private:
    friend class FileSystemDropHandlerPrivate;
    std::unique_ptr<FileSystemDropHandlerPrivate> d;
};

} // namespace tessarine
