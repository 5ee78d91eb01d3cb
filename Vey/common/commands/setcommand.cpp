#include "common/commands/setcommand.h"

#include "common/commands/commandids.h"

#include "glimvane/core/object.h"
#include "glimvane/core/propertyinfo.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/scene.h"
#include "glimvane/object/scene_pointer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

namespace tessarine {

SetCommand::SetCommand(QUndoCommand* parent) : AbstractSceneCommand(parent) {
    setText(QCoreApplication::translate("SetCommand", "Set object property value(s)"));
}

SetCommand::~SetCommand() = default;

void SetCommand::init(const Path& path, const Variant& value, const Variant& previous) {
    path_ = path;
    value_ = value;
    if (previous.type() != VariantType::Undefined)
        previous_ = previous;
    setInitialized(true);
}

void SetCommand::redo() {
    Scene* const target = scene();
    bool written = false;
    if (target) {
        const ScenePointer pointer = target->find(PathView(path_));
        Variant current;
        const bool known = target->getProperty(pointer, current);
        // The scene sends every write it takes, a value it already holds too: an edit that
        // changes nothing sends nothing and leaves no step.
        if (!ran_ && known && current.equals(value_)) {
            setObsolete(true);
            return;
        }
        if (previous_.type() == VariantType::Undefined && known)
            previous_ = current;
        written = target->replaceProperty(pointer, value_);
    }
    ran_ = true;
    QUndoCommand::redo();
    // A write the scene refused never reached the server: keeping it as a done step would
    // make its undo write a value back over a change that never happened.
    if (!written) {
        qWarning() << "Setting" << QString::fromStdString(path_.toString())
                   << "was refused by the scene; the command is dropped";
        setObsolete(true);
    } else if (undoDisabled_) {
        setObsolete(true);
    }
}

void SetCommand::undo() {
    if (Scene* const target = scene())
        target->replaceProperty(target->find(PathView(path_)), previous_);
    QUndoCommand::undo();
}

int SetCommand::id() const { return SetCommandId; }

bool SetCommand::mergeWith(const QUndoCommand* other) {
    const auto* newer = dynamic_cast<const SetCommand*>(other);
    if (!newer || !(newer->path_ == path_))
        return false;
    if (!mergeable_)
        return false;
    if (newer->mergeable_) {
        value_ = newer->value_;
        setText(newer->text());
        return true;
    }
    // A final, non-mergeable write closes the merged step: its value is the one the step
    // redoes to, and nothing merges into the step afterwards.
    if (!canMerge(value_, newer->value_))
        return false;
    value_ = newer->value_;
    mergeable_ = false;
    return true;
}

bool SetCommand::canMerge(const Variant& a, const Variant& b) const {
    return a.type() == b.type() && static_cast<int>(a.type()) >= 0 &&
           static_cast<int>(a.type()) <= static_cast<int>(VariantType::String);
}

void SetCommand::setMergeable(bool mergeable) { mergeable_ = mergeable; }

bool SetCommand::isMergeable() const { return mergeable_; }

void SetCommand::disableUndo() { undoDisabled_ = true; }

PropertyInfo* SetCommand::getPropertyInfo(const Path& path) const {
    Scene* const target = scene();
    if (!target)
        return nullptr;
    const ScenePointer pointer = target->find(PathView(path));
    if (pointer.kind != ScenePointer::Kind::Property || !pointer.object)
        return nullptr;
    const TypeInfo* type = TypeInfo::get(pointer.object->getTypeName());
    if (!type)
        return nullptr;
    return type->findProperty(pointer.element.text);
}

Variant SetCommand::getMinimumValue(const Path& path) const {
    const PropertyInfo* info = getPropertyInfo(path);
    return info ? info->min : Variant();
}

Variant SetCommand::getMaximumValue(const Path& path) const {
    const PropertyInfo* info = getPropertyInfo(path);
    return info ? info->max : Variant();
}

const Path& SetCommand::path() const { return path_; }

const Variant& SetCommand::value() const { return value_; }

const Variant& SetCommand::previousValue() const { return previous_; }

} // namespace tessarine
