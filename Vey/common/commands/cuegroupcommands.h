#pragma once
// Commands on the timecode cue groups of the server's media library: add, change (a cue added
// or removed is a changed copy of its group), remove one, remove all. Each edits a copy of
// the replica's cue groups.
#include "common/commands/abstractdiffapicommand.h"
#include "common/commands/commandids.h"

#include <QtCore/QtGlobal>

namespace tessarine {

class CueGroup;
class MediaLibrary;

class VEY_EXPORT AddCueGroupCommand : public AbstractDiffApiCommand {
public:
    // Refused (false, logged) for a taken number and for one the cue groups cannot hold
    // (below 1, or beyond the 32 bits of their keys).
    bool init(const MediaLibrary& library, qint64 number, const CueGroup& group);
    int id() const override { return AddCueGroupCommandId; }
};

class VEY_EXPORT ModifyCueGroupCommand : public AbstractDiffApiCommand {
    Q_OBJECT
public:
    bool init(const MediaLibrary& library, int number, const CueGroup& group);
    int id() const override { return ModifyCueGroupCommandId; }
};

class VEY_EXPORT RemoveCueGroupCommand : public AbstractDiffApiCommand {
public:
    bool init(const MediaLibrary& library, qint64 number);
    int id() const override { return RemoveCueGroupCommandId; }
};

class VEY_EXPORT RemoveAllCueGroupsCommand : public AbstractDiffApiCommand {
public:
    bool init(const MediaLibrary& library);
    int id() const override { return RemoveAllCueGroupsCommandId; }
};

} // namespace tessarine
