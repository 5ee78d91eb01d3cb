#include "common/files/filesystemoperationsprovider.h"

#include "common/files/filesystemoperationsrunner.h"
#include "common/files/operationfactory.h"

#include <QtCore/QGlobalStatic>

namespace tessarine {

namespace {
Q_GLOBAL_STATIC(OperationFactory, g_operationFactory)

// Destroyed at exit after the factory's first use made it, so before the factory goes.
class ProcessRunner : public FileSystemOperationsRunner {
public:
    ProcessRunner() : FileSystemOperationsRunner(g_operationFactory()) {}
};
Q_GLOBAL_STATIC(ProcessRunner, g_operationsRunner)
} // namespace

FileSystemOperationsProvider::FileSystemOperationsProvider(QObject* parent) : QObject(parent) {}

FileSystemOperations* FileSystemOperationsProvider::getFileSystemOperations() {
    // A first request during static destruction, after the factory has gone, makes nothing.
    if (g_operationsRunner.exists() || !g_operationFactory.isDestroyed())
        return g_operationsRunner();
    return nullptr;
}

} // namespace tessarine

#include "moc_filesystemoperationsprovider.cpp"
