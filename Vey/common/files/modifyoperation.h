#pragma once
// Creates, renames or removes one item in place on one file system.
#include "common/files/runnableoperation.h"

namespace tessarine {

class VEY_EXPORT ModifyOperation : public RunnableOperation {
    Q_OBJECT
    Q_PROPERTY(tessarine::FileSystemTarget target READ target CONSTANT)
    Q_PROPERTY(ModifyType modifyType READ modifyType CONSTANT)
    Q_PROPERTY(ModifiedTargetType modifiedTargetType READ modifiedTargetType CONSTANT)
    Q_PROPERTY(QString newName READ newName CONSTANT)
public:
    enum ModifyType { Create = 0, Rename = 1, Remove = 2 };
    Q_ENUM(ModifyType)
    enum ModifiedTargetType { Undefined = 0, File = 1, Directory = 2 };
    Q_ENUM(ModifiedTargetType)

    // A creation takes the last element of the path as its new name.
    ModifyOperation(FileSystemTarget target, ModifyType modifyType,
                    ModifiedTargetType modifiedTargetType, QObject* parent = nullptr);
    // A rename to a bare name.
    ModifyOperation(FileSystemTarget target, QString newName, ModifiedTargetType modifiedTargetType,
                    QObject* parent = nullptr);

    FileSystemTarget target() const;
    ModifyType modifyType() const;
    ModifiedTargetType modifiedTargetType() const;
    QString newName() const;
    // The path after a rename: the parent folder with its "/", then the new name.
    QString absolutePath() const;

    // "<class, type: ..., target type: ..., target: FS -> "path", state: ..., errors: N>".
    void print(QDebug& debug) const override;
    QList<FileSystemTarget> targets() const override;
    bool accept(OperationVisitor* visitor) override;

private:
    FileSystemTarget target_;
    ModifyType modifyType_;
    ModifiedTargetType modifiedTargetType_;
    QString newName_;
};

} // namespace tessarine
