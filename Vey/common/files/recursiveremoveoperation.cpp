#include "common/files/recursiveremoveoperation.h"

#include "common/filesystem/filesystem.h"
#include "common/filesystem/operationvisitor.h"

namespace tessarine {

RecursiveRemoveOperation::RecursiveRemoveOperation(FileSystemTarget target,
                                                   AbstractOperationFactory* factory)
    : ModifyOperation(std::move(target), Remove, Directory, nullptr), factory_(factory) {}

RecursiveRemoveOperation::~RecursiveRemoveOperation() = default;

void RecursiveRemoveOperation::print(QDebug& debug) const {
    QDebugStateSaver saver(debug);
    const FileSystemTarget removed = target();
    debug.nospace() << "<" << metaObject()->className() << ", target: " << removed.fileSystem
                    << " -> " << removed.fullPath << ", state: " << state()
                    << ", errors: " << errors().size() << ">";
}

bool RecursiveRemoveOperation::accept(OperationVisitor* visitor) {
    QSharedPointer<RecursiveRemoveOperation> self =
        sharedFromThis().objectCast<RecursiveRemoveOperation>();
    return self && visitor->visit(self);
}

AbstractOperationFactory* RecursiveRemoveOperation::factory() const { return factory_; }

} // namespace tessarine

#include "moc_recursiveremoveoperation.cpp"
