/*
 * Serves a list set by the test through the queue interface and sorts it by what the operations
 * say of themselves. setOperations() replaces the list and announces it; later queries filter that
 * same list afresh, so an operation that starts or finishes changes groups without another call,
 * but also without a signal. Lookups by path find nothing, and calls that would create an
 * operation return null.
 */
#pragma once
// Test helper: an operations queue that lists the operations the test gives it, so that a
// model sees operations in exactly the states the test puts them in.
#include "common/files/filesystemoperations.h"

namespace tessarine::test {

class ListedOperations : public FileSystemOperations {
public:
    void setOperations(OperationPtrList operations) {
        // Replaced before the signal, so a slot that asks for the operations at once gets the new
        // list.
        listed = std::move(operations);
        Q_EMIT allOperationsChanged();
    }

    OperationPtrList allOperations() const override { return listed; }
    OperationPtrList activeOperations() const override {
        return filtered([](const OperationPtr& o) { return o->isRunning(); });
    }
    OperationPtrList pendingOperations() const override {
        // Whatever neither runs nor has finished is pending, so no operation drops out of all
        // three groups.
        return filtered([](const OperationPtr& o) { return !o->isRunning() && !o->hasFinished(); });
    }
    OperationPtrList finishedOperations() const override {
        return filtered([](const OperationPtr& o) { return o->hasFinished(); });
    }
    OperationPtrList findOperations(const FileSystem* fileSystem) const override {
        return filtered([fileSystem](const OperationPtr& o) {
            const QList<FileSystemTarget> targets = o->targets();
            // One matching target is enough: a transfer is found from its source and from its
            // destination.
            return std::any_of(targets.begin(), targets.end(),
                               [fileSystem](const auto& t) { return t.fileSystem == fileSystem; });
        });
    }
    OperationPtrList findOperations(const FileSystem*, QString) const override { return {}; }
    OperationPtrList findOperations(QString) const override { return {}; }
    OperationPtr rename(FileSystem*, QString, QString) override { return {}; }
    OperationPtr remove(FileSystem*, QString) override { return {}; }
    OperationPtr createDirectory(FileSystem*, QString) override { return {}; }
    OperationPtr createFile(FileSystem*, QString) override { return {}; }
    OperationPtr move(FileSystem*, QString, FileSystem*, QString) override { return {}; }
    OperationPtr copy(FileSystem*, QString, FileSystem*, QString) override { return {}; }

    OperationPtrList listed;

private:
    template <typename Keep>
    OperationPtrList filtered(Keep keep) const {
        OperationPtrList result;
        for (const OperationPtr& operation : listed)
            if (keep(operation))
                result << operation;
        return result;
    }
};

} // namespace tessarine::test
