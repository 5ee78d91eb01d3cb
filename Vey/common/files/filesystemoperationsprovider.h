#pragma once
// Hands out the process-wide operations queue, made on first use together with its factory.
#include "common/vey_export.h"

#include <QtCore/QObject>

namespace tessarine {

class FileSystemOperations;

class VEY_EXPORT FileSystemOperationsProvider : public QObject {
    Q_OBJECT
public:
    explicit FileSystemOperationsProvider(QObject* parent = nullptr);

    // The same runner whichever provider is asked; null once it has been destroyed at exit.
    FileSystemOperations* getFileSystemOperations();
};

} // namespace tessarine
