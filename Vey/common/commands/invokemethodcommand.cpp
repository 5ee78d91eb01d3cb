/*
 * Resolves a method name to a path once, in init, and afterwards sends only that stored path with
 * its arguments. The order is init, then setUndo if the call has an inverse, then redo and undo as
 * the undo stack asks for them. The undo side keeps a path and arguments of its own, and
 * undoSupported_ decides both whether undo sends anything and whether the command stays in the
 * history.
 */
#include "common/commands/invokemethodcommand.h"

#include "common/session/connectionprovider.h"
#include "common/session/patchtransceiver.h"
#include "common/session/session.h"

#include "glimvane/core/json.h"
#include "glimvane/core/method.h"
#include "glimvane/core/object.h"
#include "glimvane/core/patch.h"
#include "glimvane/core/patch_op.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/scene.h"

#include <QtCore/QDebug>

namespace tessarine {

namespace {

// The method's path on the object's type, or false after a warning.
bool methodPathOf(Scene* scene, const Object* object, const QString& method, Path& path) {
    const TypeInfo* type = object->getTypeInfo();
    if (!type) {
        qWarning() << "No type found in object?";
        return false;
    }
    const MethodInfo* info = type->findMethod(method.toUtf8().toStdString());
    if (!info) {
        qWarning() << "No such method" << method << "on"
                   << QString::fromStdString(type->getName());
        return false;
    }
    // The lookup needs the scene as well as the type: the type supplies the method, the scene the
    // place of this object.
    if (!scene->pathOf(object, info, path)) {
        qWarning() << "pathOf failed";
        return false;
    }
    return true;
}

// One patch with one operation; the arguments come out in byte order of their names.
void sendInvoke(const Path& path, const VariantMap& arguments) {
    JsonObject values;
    for (const auto& [name, value] : arguments) {
        Json json;
        Json::fromVariant(value, json);
        values[name] = std::move(json);
    }
    Patch patch;
    patch.append(PatchOp::invoke(PathView(path), values));
    Session* const session = Session::instance();
    // Without a session, a provider or a patching channel nothing is sent, and the caller is not
    // told.
    if (session && session->connectionProvider() && session->connectionProvider()->patching())
        session->connectionProvider()->patching()->sendPatch(patch);
}

} // namespace

InvokeMethodCommand::InvokeMethodCommand(QUndoCommand* parent) : AbstractSceneCommand(parent) {}

InvokeMethodCommand::~InvokeMethodCommand() = default;

bool InvokeMethodCommand::init(Object* object, const QString& method,
                               const VariantMap& arguments) {
    if (!object || !scene()) {
        qWarning() << "No object set";
        return false;
    }
    // Resolved into a local first, so a failed lookup leaves the members as they were.
    Path path;
    if (!methodPathOf(scene(), object, method, path))
        return false;
    object_ = object;
    arguments_ = arguments;
    methodPath_ = std::move(path);
    setInitialized(true);
    return true;
}

bool InvokeMethodCommand::setUndo(const QString& method, const VariantMap& arguments) {
    // The inverse is looked up on object_, which only a successful init sets.
    if (!initialized()) {
        qWarning() << "Please initialize first";
        return false;
    }
    Path path;
    if (!methodPathOf(scene(), object_, method, path))
        return false;
    undoMethodPath_ = std::move(path);
    undoArguments_ = arguments;
    undoSupported_ = true;
    return true;
}

bool InvokeMethodCommand::isUndoSupported() const { return undoSupported_; }

void InvokeMethodCommand::redo() {
    // An empty path means that init has not succeeded; nothing is sent and the command is not
    // marked obsolete.
    if (methodPath_.begin() == methodPath_.end())
        return;
    sendInvoke(methodPath_, arguments_);
    QUndoCommand::redo();
    // QUndoStack deletes a command that is obsolete after its redo instead of keeping it. setUndo
    // therefore has to be called before the command is pushed, or the step is gone after its first
    // run.
    if (!undoSupported_)
        setObsolete(true);
}

void InvokeMethodCommand::undo() {
    if (!undoSupported_)
        return;
    sendInvoke(undoMethodPath_, undoArguments_);
    QUndoCommand::undo();
}

const Path& InvokeMethodCommand::methodPath() const { return methodPath_; }

const VariantMap& InvokeMethodCommand::arguments() const { return arguments_; }

} // namespace tessarine
