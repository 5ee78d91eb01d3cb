#pragma once
// The identifiers that commands return from id(). The undo stack only offers a new command to
// the previous one for merging when both return the same identifier and it is not -1, so every
// concrete class keeps a number of its own; the gaps belong to no class.

namespace tessarine {

enum CommandId : int {
    NoMergeCommandId = -1,
    AddCommandId = 0,
    DuplicateCommandId = 1,
    MoveCommandId = 2,
    RemoveCommandId = 3,
    SetCommandId = 5,
    SeekCommandId = 6,
    TakeCommandId = 7,
    StepCommandId = 8,
    AddPlaylistCommandId = 12,
    RemovePlaylistCommandId = 13,
    RenamePlaylistCommandId = 14,
    MovePlaylistCommandId = 15,
    ClearPlaylistCommandId = 16,
    RemovePlaylistEntryCommandId = 18,
    ReplacePlaylistEntryCommandId = 19,
    MovePlaylistEntriesCommandId = 20,
    AppendPlaylistEntriesCommandId = 22,
    AddMediaToPlaylistCommandId = 23,
    RenumberPlaylistCommandId = 24,
    EditPlaylistEntryCommandId = 25,
    MuteCommandId = 27,
    RenameCollectionCommandId = 28,
    RemoveCollectionCommandId = 29,
    InsertCollectionCommandId = 30,
    CopyCollectionCommandId = 31,
    AddMediaToCollectionCommandId = 32,
    ClearSlotFromCollectionCommandId = 33,
    MoveSlotInCollectionCommandId = 34,
    SelectAudioDeviceCommandId = 35,
    ClearShowCommandId = 36,
    RevertShowCommandId = 37,
    SaveShowCommandId = 38,
    PlayMediaCommandId = 39,
    NewPlaylistAndMediaCommandId = 40,
    SetDurationCommandId = 41,
    PatchSlotCommandId = 42,
    RemoveCueGroupCommandId = 43,
    AddCueGroupCommandId = 44,
    ModifyCueGroupCommandId = 45,
    RemoveAllCueGroupsCommandId = 46,
    TriggeringEnabledCommandId = 47,
    SetDiscoveryPortNumberCommandId = 48,
    SetDiscoveryHeartbeatIntervalCommandId = 49,
};

} // namespace tessarine
