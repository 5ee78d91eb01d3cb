/*
 * Applies edits of whole objects to the scene when the undo stack calls redo, and takes them back
 * in undo. Each command keeps only paths and, where an object must be made again, its properties;
 * pointerFor turns the paths into scene pointers at each run. Every redo follows the same order:
 * edit the scene, let the base class run the child commands, then hand the outcome to
 * dropWhenRefused. A missing scene counts as a refusal there.
 */
#include "common/commands/objectcommands.h"

#include "common/commands/commandids.h"

#include "glimvane/object/scene.h"
#include "glimvane/object/scene_pointer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

namespace tessarine {

namespace {

ScenePointer pointerFor(Scene* scene, const Path& path) { return scene->find(PathView(path)); }

// An edit the scene refused never reached the server; as a done step its undo would act on
// something that is not there, so the command leaves the history.
void dropWhenRefused(QUndoCommand& command, bool done, const char* what, const Path& path) {
    if (done)
        return;
    qWarning() << what << QString::fromStdString(path.toString())
               << "was refused by the scene; the command is dropped";
    // QUndoStack looks at this flag once redo has returned and then deletes the command, so its
    // undo is never called.
    command.setObsolete(true);
}

} // namespace

MoveCommand::MoveCommand(QUndoCommand* parent) : AbstractSceneCommand(parent) {
    setText(QCoreApplication::translate("MoveCommand", "Move object"));
}
MoveCommand::~MoveCommand() = default;

void MoveCommand::init(const Path& source, const Path& destination) {
    source_ = source;
    destination_ = destination;
}

void MoveCommand::redo() {
    Scene* const target = scene();
    // Without a scene done stays false, so the command is dropped just as if the move had been
    // refused.
    const bool done = target && target->moveObject(pointerFor(target, source_),
                                                   pointerFor(target, destination_));
    QUndoCommand::redo();
    dropWhenRefused(*this, done, "Moving", source_);
}

void MoveCommand::undo() {
    // The same move with the two paths swapped: the object is looked up at the destination, where
    // redo left it.
    if (Scene* const target = scene())
        target->moveObject(pointerFor(target, destination_), pointerFor(target, source_));
    QUndoCommand::undo();
}

int MoveCommand::id() const { return MoveCommandId; }

DuplicateCommand::DuplicateCommand(QUndoCommand* parent) : AbstractSceneCommand(parent) {
    setText(QCoreApplication::translate("DuplicateCommand", "Duplicate object"));
}
DuplicateCommand::~DuplicateCommand() = default;

void DuplicateCommand::init(const Path& source, const Path& destination) {
    source_ = source;
    destination_ = destination;
    setInitialized(true);
}

void DuplicateCommand::redo() {
    Scene* const target = scene();
    const bool done = target && target->copyObject(pointerFor(target, source_),
                                                   pointerFor(target, destination_));
    QUndoCommand::redo();
    dropWhenRefused(*this, done, "Duplicating", source_);
}

void DuplicateCommand::undo() {
    // Only the copy at the destination goes; the source was never changed by redo.
    if (Scene* const target = scene())
        target->removeObject(pointerFor(target, destination_));
    QUndoCommand::undo();
}

int DuplicateCommand::id() const { return DuplicateCommandId; }

AddCommand::AddCommand(QUndoCommand* parent) : AbstractSceneCommand(parent) {
    setText(QCoreApplication::translate("AddCommand", "Add object"));
}
AddCommand::~AddCommand() = default;

void AddCommand::init(const Path& path, const VariantMap& properties) {
    path_ = path;
    properties_ = properties;
    setInitialized(true);
}

void AddCommand::redo() {
    Scene* const target = scene();
    // The properties stay in the command, so a redo after an undo creates the object with the same
    // ones.
    const bool done = target && target->addObject(pointerFor(target, path_), properties_);
    QUndoCommand::redo();
    dropWhenRefused(*this, done, "Adding", path_);
}

void AddCommand::undo() {
    if (Scene* const target = scene())
        target->removeObject(pointerFor(target, path_));
    QUndoCommand::undo();
}

int AddCommand::id() const { return AddCommandId; }

RemoveCommand::RemoveCommand(QUndoCommand* parent) : AbstractSceneCommand(parent) {
    setText(QCoreApplication::translate("RemoveCommand", "Remove object"));
}
RemoveCommand::~RemoveCommand() = default;

void RemoveCommand::init(const Path& path) { path_ = path; }

void RemoveCommand::redo() {
    Scene* const target = scene();
    bool done = false;
    if (target) {
        // Redo can run again after an undo; clearing first keeps values of the earlier run out of
        // the new record.
        properties_.clear();
        // This has to come before the removal, after which the path no longer leads to an object
        // to read.
        target->getProperties(pointerFor(target, path_), properties_);
        done = target->removeObject(pointerFor(target, path_));
    }
    QUndoCommand::redo();
    dropWhenRefused(*this, done, "Removing", path_);
}

void RemoveCommand::undo() {
    if (Scene* const target = scene())
        target->addObject(pointerFor(target, path_), properties_);
    QUndoCommand::undo();
}

int RemoveCommand::id() const { return RemoveCommandId; }

} // namespace tessarine
