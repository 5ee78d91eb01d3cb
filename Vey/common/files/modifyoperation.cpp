/*
 * Holds the description of one creation, renaming or removal and touches no file system itself.
 * The constructors fix the target, kind and name, which the other methods only read. accept()
 * hands the operation to a visitor as a shared pointer.
 */
#include "common/files/modifyoperation.h"

#include "common/filesystem/filesystem.h"
#include "common/filesystem/operationvisitor.h"
#include "util/mediautils.h"

namespace tessarine {

ModifyOperation::ModifyOperation(FileSystemTarget target, ModifyType modifyType,
                                 ModifiedTargetType modifiedTargetType, QObject* parent)
    : RunnableOperation(parent), target_(std::move(target)), modifyType_(modifyType),
      modifiedTargetType_(modifiedTargetType) {
    // Reads target_ because the parameter has been moved from by now. For the other kinds newName_
    // stays empty here.
    if (modifyType_ == Create)
        newName_ = fileNameFromPath(target_.fullPath);
}

ModifyOperation::ModifyOperation(FileSystemTarget target, QString newName,
                                 ModifiedTargetType modifiedTargetType, QObject* parent)
    : RunnableOperation(parent), target_(std::move(target)), modifyType_(Rename),
      modifiedTargetType_(modifiedTargetType), newName_(std::move(newName)) {}

FileSystemTarget ModifyOperation::target() const { return target_; }

ModifyOperation::ModifyType ModifyOperation::modifyType() const { return modifyType_; }

ModifyOperation::ModifiedTargetType ModifyOperation::modifiedTargetType() const {
    return modifiedTargetType_;
}

QString ModifyOperation::newName() const { return newName_; }

QString ModifyOperation::absolutePath() const {
    const QString& path = target_.fullPath;
    // Skips a trailing "/" so that a folder's own name is replaced: "/a/b/" has size 5, the search
    // starts at 3 and finds the slash at 2, giving "/a/" plus the new name.
    const qsizetype from = path.endsWith(QLatin1Char('/')) ? path.size() - 2 : path.size() - 1;
    // lastIndexOf() counts a negative start from the end, so empty paths and "/" are caught first;
    // the result is then the bare name.
    const qsizetype slash = from < 0 ? -1 : path.lastIndexOf(QLatin1Char('/'), from);
    return path.left(slash + 1) + newName_;
}

void ModifyOperation::print(QDebug& debug) const {
    QDebugStateSaver saver(debug);
    debug.nospace() << "<" << metaObject()->className() << ", type: " << modifyType_
                    << ", target type: " << modifiedTargetType_
                    << ", target: " << target_.fileSystem << " -> " << target_.fullPath
                    << ", state: " << state() << ", errors: " << errors().size() << ">";
}

QList<FileSystemTarget> ModifyOperation::targets() const { return {target_}; }

bool ModifyOperation::accept(OperationVisitor* visitor) {
    // Null when no QSharedPointer owns the operation; the visitor is then not called and the
    // result is false.
    QSharedPointer<ModifyOperation> self = sharedFromThis().objectCast<ModifyOperation>();
    return self && visitor->visit(self);
}

} // namespace tessarine

#include "moc_modifyoperation.cpp"
