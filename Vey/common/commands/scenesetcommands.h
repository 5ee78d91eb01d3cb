#pragma once
// Property writes with a fixed path: mute, volume, the media of a player's feed, timecode
// triggering, and the discovery settings.
#include "common/commands/setcommand.h"

#include <QtCore/QString>

namespace tessarine {

class EntryAddress;

class VEY_EXPORT MuteCommand : public SetCommand {
public:
    explicit MuteCommand(QUndoCommand* parent = nullptr);
    // The current state is read on the first run and restored by undo.
    void init(const Path& object, bool muted);
    int id() const override;
};

class VEY_EXPORT TriggeringEnabledCommand : public SetCommand {
public:
    explicit TriggeringEnabledCommand(QUndoCommand* parent = nullptr);
    void init_cmd(bool enabled);
    int id() const override;
};

class VEY_EXPORT SetVolumeCommand : public SetCommand {
public:
    explicit SetVolumeCommand(QUndoCommand* parent = nullptr);
    // Writes second; undo writes first.
    void init(const Path& object, double first, double second);
    void init(int player, bool program, double first, double second);
};

// Sets the media of a player's feed; runs once and leaves no step in the history.
class VEY_EXPORT DirectPlayCommand : public SetCommand {
public:
    explicit DirectPlayCommand(QUndoCommand* parent = nullptr);
    void init(bool preview, int player, const QString& url);
    void init(bool preview, int player, int collection, int slot);
    void init(bool preview, int player, int playlist, EntryAddress address);
};

// The discovery settings are checked against the property's range, written once and never
// undone: their creator runs redo itself instead of pushing them.
class VEY_EXPORT SetDiscoveryPortNumberCommand : public SetCommand {
public:
    explicit SetDiscoveryPortNumberCommand(QUndoCommand* parent = nullptr);
    bool init_cmd(int value);
    int id() const override;
};

class VEY_EXPORT SetDiscoveryHeartbeatIntervalCommand : public SetCommand {
public:
    explicit SetDiscoveryHeartbeatIntervalCommand(QUndoCommand* parent = nullptr);
    bool init_cmd(int value);
    int id() const override;
};

} // namespace tessarine
