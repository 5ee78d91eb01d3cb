/*
 * Turns typed requests into single property writes: an init method builds the property's path and
 * value and hands both to SetCommand::init, while the write itself waits for SetCommand::redo. The
 * previous value passed along decides what undo restores: an undefined one is read from the scene
 * on the first redo, a defined one is used as given. The discovery settings go through a range
 * check first and can end up uninitialised, so their result has to be looked at before redo is
 * run.
 */
#include "common/commands/scenesetcommands.h"

#include "common/commands/commandids.h"
#include "util/mediautils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

namespace tessarine {

namespace {

Path feedMediaPath(bool preview, int player) {
    return Path("/device/players/" + std::to_string(player) +
                (preview ? "/preview/properties/media" : "/program/properties/media"));
}

// Checks value against the property's range; out of range the command is left uninitialised
// with a warning naming the setting.
bool initRanged(SetCommand& command, const Path& path, int value, const char* setting) {
    // A limit that cannot be looked up, for want of a scene, object or property, comes back
    // undefined and is not checked. The limits themselves are allowed: with a range of 10 to 20,
    // both 10 and 20 pass, while 9 and 21 are refused.
    const Variant minimum = command.getMinimumValue(path);
    const Variant maximum = command.getMaximumValue(path);
    // Set ahead of the checks, so a refused command is obsolete and without undo as well.
    command.setMergeable(false);
    command.disableUndo();
    command.setObsolete(true);
    if (minimum.type() != VariantType::Undefined && value < minimum.as<int>()) {
        command.setInitialized(false);
        qWarning().noquote() << QStringLiteral("%1 '%2' too small.").arg(setting).arg(value);
        return false;
    }
    if (maximum.type() != VariantType::Undefined && maximum.as<int>() < value) {
        command.setInitialized(false);
        qWarning().noquote() << QStringLiteral("%1 '%2' too big.").arg(setting).arg(value);
        return false;
    }
    command.init(path, Variant(value), Variant());
    return command.initialized();
}

} // namespace

MuteCommand::MuteCommand(QUndoCommand* parent) : SetCommand(parent) {}

void MuteCommand::init(const Path& object, bool muted) {
    // The base class must be named, because the two-argument init hides SetCommand::init.
    SetCommand::init(Path(object.toString() + "/properties/muted"), Variant(muted), Variant());
}

int MuteCommand::id() const { return MuteCommandId; }

TriggeringEnabledCommand::TriggeringEnabledCommand(QUndoCommand* parent) : SetCommand(parent) {}

// The opposite state serves as the previous value, so undo does not depend on what the first redo
// reads.
void TriggeringEnabledCommand::init_cmd(bool enabled) {
    SetCommand::init(Path("/device/showConfiguration/properties/triggeringEnabled"),
                     Variant(enabled), Variant(!enabled));
}

int TriggeringEnabledCommand::id() const { return TriggeringEnabledCommandId; }

SetVolumeCommand::SetVolumeCommand(QUndoCommand* parent) : SetCommand(parent) {}

void SetVolumeCommand::init(const Path& object, double first, double second) {
    SetCommand::init(Path(object.toString() + "/properties/volume"), Variant(second),
                     Variant(first));
}

// Player 2 with program true gives /device/players/2/program, to which the other overload adds
// /properties/volume.
void SetVolumeCommand::init(int player, bool program, double first, double second) {
    init(Path("/device/players/" + std::to_string(player) + (program ? "/program" : "/preview")),
         first, second);
}

DirectPlayCommand::DirectPlayCommand(QUndoCommand* parent) : SetCommand(parent) {}

void DirectPlayCommand::init(bool preview, int player, const QString& url) {
    // With undo disabled, redo marks the command obsolete after its write, and an undo stack then
    // deletes it instead of keeping a step.
    disableUndo();
    SetCommand::init(feedMediaPath(preview, player), Variant(url.toUtf8().toStdString()),
                     Variant());
}

void DirectPlayCommand::init(bool preview, int player, int collection, int slot) {
    init(preview, player, media::MediaUtils::toSlotUrl(collection, slot));
}

// Slots and playlist entries are both turned into URL text, so the three overloads end in the same
// write.
void DirectPlayCommand::init(bool preview, int player, int playlist, EntryAddress address) {
    init(preview, player, media::MediaUtils::toEntryUrl(playlist, address));
}

SetDiscoveryPortNumberCommand::SetDiscoveryPortNumberCommand(QUndoCommand* parent)
    : SetCommand(parent) {
    setText(QCoreApplication::translate("SetDiscoveryPortNumberCommand",
                                        "Set discovery port number"));
}

bool SetDiscoveryPortNumberCommand::init_cmd(int value) {
    return initRanged(*this, Path("/device/system/discovery/properties/portNumber"), value,
                      "Port number");
}

int SetDiscoveryPortNumberCommand::id() const { return SetDiscoveryPortNumberCommandId; }

SetDiscoveryHeartbeatIntervalCommand::SetDiscoveryHeartbeatIntervalCommand(QUndoCommand* parent)
    : SetCommand(parent) {
    setText(QCoreApplication::translate("SetDiscoveryHeartbeatIntervalCommand",
                                        "Set discovery heartbeat interval"));
}

bool SetDiscoveryHeartbeatIntervalCommand::init_cmd(int value) {
    return initRanged(*this, Path("/device/system/discovery/properties/heartbeatInterval"),
                      value, "Heartbeat interval");
}

int SetDiscoveryHeartbeatIntervalCommand::id() const {
    return SetDiscoveryHeartbeatIntervalCommandId;
}

} // namespace tessarine
