#pragma once
// Whole-object edits of the scene replica: move, duplicate, add and remove. Paths are resolved
// when the command runs, not before.
#include "common/commands/abstractscenecommand.h"

#include "glimvane/core/path.h"
#include "glimvane/core/variant.h"

namespace tessarine {

class VEY_EXPORT MoveCommand : public AbstractSceneCommand {
public:
    explicit MoveCommand(QUndoCommand* parent = nullptr);
    ~MoveCommand() override;
    void init(const Path& source, const Path& destination);
    void redo() override;
    void undo() override;
    int id() const override;

private:
    Path source_;
    Path destination_;
};

class VEY_EXPORT DuplicateCommand : public AbstractSceneCommand {
public:
    explicit DuplicateCommand(QUndoCommand* parent = nullptr);
    ~DuplicateCommand() override;
    void init(const Path& source, const Path& destination);
    void redo() override;
    void undo() override;
    int id() const override;

private:
    Path source_;
    Path destination_;
};

class VEY_EXPORT AddCommand : public AbstractSceneCommand {
public:
    explicit AddCommand(QUndoCommand* parent = nullptr);
    ~AddCommand() override;
    // The object to create at path with these properties.
    void init(const Path& path, const VariantMap& properties);
    void redo() override;
    void undo() override;
    int id() const override;

private:
    Path path_;
    VariantMap properties_;
};

class VEY_EXPORT RemoveCommand : public AbstractSceneCommand {
public:
    explicit RemoveCommand(QUndoCommand* parent = nullptr);
    ~RemoveCommand() override;
    void init(const Path& path);
    // Saves the object's properties, so that undo adds it back with them.
    void redo() override;
    void undo() override;
    int id() const override;

private:
    Path path_;
    VariantMap properties_;
};

} // namespace tessarine
