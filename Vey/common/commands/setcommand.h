#pragma once
// Writes one property of the scene replica; undo writes back the value it had before. The scene
// connection turns each write into a "replace" sent to the server.
#include "common/commands/abstractscenecommand.h"

#include "glimvane/core/path.h"
#include "glimvane/core/variant.h"

namespace tessarine {

class PropertyInfo;

class VEY_EXPORT SetCommand : public AbstractSceneCommand {
public:
    explicit SetCommand(QUndoCommand* parent = nullptr);
    ~SetCommand() override;

    // A defined previous value is kept for undo; an undefined one is read on the first redo.
    void init(const Path& path, const Variant& value, const Variant& previous);

    void redo() override;
    void undo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

    // Same type, and that type one of undefined, bool, int, double or string.
    bool canMerge(const Variant& a, const Variant& b) const;
    void setMergeable(bool mergeable);
    bool isMergeable() const;
    // The command then runs once and leaves the history.
    void disableUndo();

    PropertyInfo* getPropertyInfo(const Path& path) const;
    Variant getMinimumValue(const Path& path) const;
    Variant getMaximumValue(const Path& path) const;

    const Path& path() const;
    const Variant& value() const;
    const Variant& previousValue() const;

private:
    bool mergeable_ = false;
    bool undoDisabled_ = false;
    // Redone at least once: later redos write their value back whatever the scene holds.
    bool ran_ = false;
    Path path_;
    Variant value_;
    Variant previous_;
};

} // namespace tessarine
