#pragma once
// Commands on the collections of the server's media library and the slots in them: fill,
// clear and move slots, rename, insert, remove and copy collections, set a slot's duration,
// and patch the fields of one slot. Each but the slot patch edits a copy of the replica's
// collections and sends the difference.
#include "common/commands/abstractdiffapicommand.h"
#include "common/commands/commandids.h"

#include <QtCore/QList>
#include <QtCore/QString>

class QUrl;

namespace tessarine {

class GuiMediaSlot;
class MediaLibrary;

class VEY_EXPORT AddMediaToCollectionCommand : public AbstractDiffApiCommand {
public:
    // The media go to first, first + 1, ... replacing what is there.
    bool init(const MediaLibrary& library, int collection, int first,
              const QList<GuiMediaSlot*>& media);
    int id() const override { return AddMediaToCollectionCommandId; }
};

class VEY_EXPORT ClearSlotFromCollectionCommand : public AbstractDiffApiCommand {
public:
    bool init(const MediaLibrary& library, int collection, int slot);
    int id() const override { return ClearSlotFromCollectionCommandId; }
};

class VEY_EXPORT MoveSlotInCollectionCommand : public AbstractDiffApiCommand {
public:
    // Refused when the target is taken, is the source or lies outside 1..255: a move never
    // overwrites or loses a slot.
    bool init(const MediaLibrary& library, int collection, int from, int to);
    int id() const override { return MoveSlotInCollectionCommandId; }
};

class VEY_EXPORT RenameCollectionCommand : public AbstractDiffApiCommand {
public:
    bool init(const MediaLibrary& library, int collection, const QString& name);
    int id() const override { return RenameCollectionCommandId; }
};

class VEY_EXPORT InsertCollectionCommand : public AbstractDiffApiCommand {
public:
    // Refused outside 1..255 and on a taken index.
    bool init(const MediaLibrary& library, int index, const QString& name);
    int id() const override { return InsertCollectionCommandId; }
};

class VEY_EXPORT RemoveCollectionCommand : public AbstractDiffApiCommand {
public:
    bool init(const MediaLibrary& library, int collection);
    int id() const override { return RemoveCollectionCommandId; }
};

class VEY_EXPORT CopyCollectionCommand : public AbstractDiffApiCommand {
public:
    // The copy is named "Duplicate of <name>". Refused onto itself and outside 1..255.
    bool init(const MediaLibrary& library, int from, int to);
    int id() const override { return CopyCollectionCommandId; }
};

class VEY_EXPORT SetDurationCommand : public AbstractDiffApiCommand {
public:
    // Only a slot URL names a slot.
    bool init(const MediaLibrary& library, const QUrl& slotUrl, double seconds, bool infinite);
    int id() const override { return SetDurationCommandId; }
};

class VEY_EXPORT PatchSlotCommand : public AbstractDiffApiCommand {
public:
    // The difference of the two slots under after's address; always succeeds.
    bool init(const GuiMediaSlot& before, const GuiMediaSlot& after);
    int id() const override { return PatchSlotCommandId; }
};

} // namespace tessarine
