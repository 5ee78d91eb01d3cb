#pragma once
// Calls a method of a scene object on the server: one "invoke" operation on the method's path
// with named arguments. Without an undo call it runs once and leaves no step in the history.
#include "common/commands/abstractscenecommand.h"

#include "glimvane/core/path.h"
#include "glimvane/core/variant.h"

#include <QtCore/QString>

namespace tessarine {

class Object;

class VEY_EXPORT InvokeMethodCommand : public AbstractSceneCommand {
public:
    explicit InvokeMethodCommand(QUndoCommand* parent = nullptr);
    ~InvokeMethodCommand() override;

    bool init(Object* object, const QString& method, const VariantMap& arguments);
    // The call that undoes this one, on the same object.
    bool setUndo(const QString& method, const VariantMap& arguments);
    bool isUndoSupported() const;

    void redo() override;
    void undo() override;

    const Path& methodPath() const;
    const VariantMap& arguments() const;

private:
    Object* object_ = nullptr;
    Path methodPath_;
    VariantMap arguments_;
    bool undoSupported_ = false;
    Path undoMethodPath_;
    VariantMap undoArguments_;
};

} // namespace tessarine
